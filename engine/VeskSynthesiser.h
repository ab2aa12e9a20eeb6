#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The synth engine's synthesiser: the framework's voice allocation plus the play flags the block sets.
class VeskSynthesiser : public juce::Synthesiser
{
public:
    // The lock that guards the voices and sounds, for callers that touch a voice between renders.
    const juce::CriticalSection& getVoiceLock() const noexcept { return lock; }

    bool monoMode = false;
    bool legatoMode = false;
};
