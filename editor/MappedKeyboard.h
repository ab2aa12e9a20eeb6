#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

// The on-screen keyboard, playing into the processor's keyboard state; the keys that some sample
// zone covers are tinted blue over the framework's own drawing.
class MappedKeyboard : public juce::MidiKeyboardComponent
{
public:
    using juce::MidiKeyboardComponent::MidiKeyboardComponent;

    static constexpr juce::uint32 whiteKeyTint = 0x3a3fa9dc;
    static constexpr juce::uint32 blackKeyTint = 0x553fa9dc;

    // Bit n set: MIDI note n lies in the key range of some sample zone.
    juce::BigInteger mappedNotes;

    // The base class draws the key; a mapped key then gets its tint on top.
    void drawWhiteNote (int midiNoteNumber, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int midiNoteNumber, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour noteFillColour) override;

    // Each C is named as the rest of the instrument names notes (60 is "C4"), not by the framework's
    // default octave numbering.
    juce::String getWhiteNoteText (int midiNoteNumber) override;
};
