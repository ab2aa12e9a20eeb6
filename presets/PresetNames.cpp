/*
 * Checks and shapes preset names by their length in UTF-8 bytes. problemWith refuses a typed name,
 * fromFile trims a name taken from a file and shortens it to fit, numbered adds a counter, and
 * neighbour steps through a list with wrap-around. problemWith and fromFile both trim first and
 * measure the same way, so a name that fromFile returns with no reserve passes problemWith unless
 * it is empty.
 */
#include "presets/PresetNames.h"

namespace PresetNames
{
    namespace
    {
        int bytesOf (const juce::String& text)
        {
            return (int) text.getNumBytesAsUTF8();
        }

        // Keeps whole characters while their running byte total stays within maxBytes, so a
        // multi-byte character is never split: with maxBytes 3, "aéb" (1 + 2 + 1 bytes) keeps "aé"
        // and stops at "b", which would make 4.
        juce::String cutToBytes (const juce::String& text, int maxBytes)
        {
            juce::String cut;
            int bytes = 0;
            for (const auto c : text)
            {
                bytes += (int) juce::CharPointer_UTF8::getBytesRequiredFor (c);
                if (bytes > maxBytes)
                    break;
                cut += c;
            }
            return cut;
        }
    }

    juce::String problemWith (const juce::String& name)
    {
        const auto trimmed = name.trim();
        if (trimmed.isEmpty())
            return "A preset name must not be empty.";
        if (bytesOf (trimmed) > maxNameBytes)
            return "The name is too long: a preset name holds at most " + juce::String (maxNameBytes)
                   + " bytes of text (an accented letter counts two, many symbols more); this one has "
                   + juce::String (bytesOf (trimmed)) + ".";
        return {};
    }

    juce::String fromFile (const juce::String& name, int reservedBytes)
    {
        const auto trimmed = name.trim();
        // A reserve larger than maxNameBytes makes maxBytes negative, so the cut keeps nothing and
        // the result is empty.
        const auto maxBytes = maxNameBytes - reservedBytes;
        if (bytesOf (trimmed) <= maxBytes)
            return trimmed;

        // trimEnd drops a space the cut may have left at the end, so the result can come out
        // shorter than maxBytes.
        const auto cut = cutToBytes (trimmed, maxBytes).trimEnd();
        juce::Logger::writeToLog ("Preset name cut to " + juce::String (maxBytes) + " bytes: " + cut);
        return cut;
    }

    juce::String numbered (const juce::String& name, int counter)
    {
        return counter <= 1 ? name : name + " (" + juce::String (counter) + ")";
    }

    juce::String neighbour (const juce::StringArray& list, const juce::String& current, int direction)
    {
        if (list.isEmpty())
            return {};
        const auto count = list.size();
        const auto index = list.indexOf (current);
        // indexOf gives -1 for a name not in the list, so direction 1 lands on entry 0. The added
        // count and the second modulo keep the index from going negative: with count 3, index 0
        // and direction -1, (2 % 3 + 3) % 3 = 2, the last entry.
        return list[((count + index + direction) % count + count) % count];
    }
}
