#include "engine/sampler/RetiredSounds.h"

namespace
{
    constexpr int sweepIntervalMs = 250;
}

RetiredSounds::~RetiredSounds()
{
    stopTimer();
}

void RetiredSounds::take (juce::ReferenceCountedArray<juce::SynthesiserSound>& retired)
{
    const juce::ScopedLock lock (listLock);
    sounds.addArray (retired);
    retired.clear();
    freeUnused();
}

void RetiredSounds::freeUnused()
{
    const juce::ScopedLock lock (listLock);
    // Only this list holds a sound whose count is 1: no voice can pick it up again, since it is no
    // longer in any synthesiser's list.
    for (int i = sounds.size(); --i >= 0;)
        if (sounds.getObjectPointerUnchecked (i)->getReferenceCount() == 1)
            sounds.remove (i);

    if (sounds.isEmpty())
        stopTimer();
    else if (! isTimerRunning())
        startTimer (sweepIntervalMs);
}

int RetiredSounds::size() const
{
    const juce::ScopedLock lock (listLock);
    return sounds.size();
}

void RetiredSounds::timerCallback()
{
    freeUnused();
}
