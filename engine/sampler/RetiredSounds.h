#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

// Sounds that have left a synthesiser wait here until no voice plays them any more, and are then freed
// on the message thread or the thread that retires them (a host restores state on a thread of its own).
// A voice that lets go of a retired sound only drops a count, so a sample buffer is never freed by the
// audio thread nor under the synthesiser's lock.
class RetiredSounds : private juce::Timer
{
public:
    ~RetiredSounds() override;

    // Takes the sounds (the array is left empty) and frees at once those that nothing else holds.
    void take (juce::ReferenceCountedArray<juce::SynthesiserSound>& retired);

    // Frees the sounds that no voice holds any more.
    void freeUnused();

    int size() const;

private:
    void timerCallback() override;

    // The sweeping timer and a host's state restore may reach the list at the same time.
    juce::CriticalSection listLock;
    juce::ReferenceCountedArray<juce::SynthesiserSound> sounds;
};
