#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

// The on-screen keyboard, playing into the processor's keyboard state.
class MappedKeyboard : public juce::MidiKeyboardComponent
{
public:
    using juce::MidiKeyboardComponent::MidiKeyboardComponent;

    // Bit n set: MIDI note n lies in the key range of some sample zone.
    juce::BigInteger mappedNotes;
};
