#pragma once

#include <juce_core/juce_core.h>

// How SFZ opcode values read as numbers. Integers follow atoi (leading digits, "60.7" is 60, text
// without digits is 0) but saturate at the int range instead of overflowing.
namespace SfzValues
{
    int readInteger (const juce::String& text);

    // A decimal number; a value beyond the double range reads as the largest finite double.
    double readReal (const juce::String& text);
}

// A key value: a number ("60", "-1") or a note name ("c4" 60, "bb3" 58, "e#4" 65, "C-1" 0); -1 when
// the text is empty.
int parseSfzValue (const juce::String& text);
