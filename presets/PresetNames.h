#pragma once

#include <juce_core/juce_core.h>

// Rules on preset names that the library and the editor's preset bar share.
namespace PresetNames
{
    // The longest name in bytes of UTF-8. Its file name (with ".xml", or a counter in the Replaced
    // folder) stays well below the file systems' limit of 255 bytes, so a name that is accepted once
    // can always be saved over, marked and renamed again.
    constexpr int maxNameBytes = 200;

    // The one rule for a name typed by the user or given by a caller: surrounding white space goes,
    // and what is left must not be empty nor longer than maxNameBytes. The reason a name is refused,
    // in words the save and rename dialogs show; empty when the trimmed name may be used. (Whether
    // its file lies in the presets folder is the folder's own check.)
    juce::String problemWith (const juce::String& name);

    // A name taken from a file (an instrument, a kit, a sample folder): trimmed and, when longer than
    // maxNameBytes less the bytes the caller keeps for what it adds (a kit's number, a counter), cut at a
    // whole character with a log line. Empty when nothing is left.
    juce::String fromFile (const juce::String& name, int reservedBytes = 0);

    // What callers that add a number or a counter to a name from a file keep free for it.
    constexpr int bytesForSuffix = 16;

    // The counter's form of a name that is taken: the name itself for 1, else the name, " (", the counter
    // and ")" ("Lead - Aurora 01 (2)").
    juce::String numbered (const juce::String& name, int counter);

    // The name one step from the current one in a list, wrapping; a current name outside the list
    // counts as standing before its first entry. Empty for an empty list.
    juce::String neighbour (const juce::StringArray& list, const juce::String& current, int direction);
}
