/*
 * Draws each key through the framework, then fills the whole area of a mapped key with a
 * translucent tint, and puts a name only on the C keys.
 */
#include "editor/MappedKeyboard.h"
#include "editor/MidiNoteName.h"

void MappedKeyboard::drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area, bool isDown,
                                    bool isOver, juce::Colour lineColour, juce::Colour textColour)
{
    juce::MidiKeyboardComponent::drawWhiteNote (midiNoteNumber, g, area, isDown, isOver, lineColour, textColour);
    // A clear bit leaves the framework's drawing of the key as it is.
    if (mappedNotes[midiNoteNumber])
    {
        g.setColour (juce::Colour (whiteKeyTint));
        g.fillRect (area);
    }
}

void MappedKeyboard::drawBlackNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area, bool isDown,
                                    bool isOver, juce::Colour noteFillColour)
{
    juce::MidiKeyboardComponent::drawBlackNote (midiNoteNumber, g, area, isDown, isOver, noteFillColour);
    if (mappedNotes[midiNoteNumber])
    {
        g.setColour (juce::Colour (blackKeyTint));
        g.fillRect (area);
    }
}

juce::String MappedKeyboard::getWhiteNoteText (int midiNoteNumber)
{
    // Only notes divisible by 12, which are the Cs, carry text; every other white key is left
    // blank.
    return midiNoteNumber % 12 == 0 ? midiNoteName (midiNoteNumber) : juce::String();
}
