/*
 * Names a note by its pitch class and its octave, counted from -1.
 */
#include "editor/MidiNoteName.h"

juce::String midiNoteName (int note)
{
    static const juce::StringArray names { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    return names[((note % 12) + 12) % 12] + juce::String (note / 12 - 1);
}
