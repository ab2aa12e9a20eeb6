#include "engine/RetiredSounds.h"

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
    sounds.addArray (retired);
    retired.clear();
    freeUnused();
}

void RetiredSounds::freeUnused()
{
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

void RetiredSounds::timerCallback()
{
    freeUnused();
}
