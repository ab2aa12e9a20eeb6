#pragma once

#include <juce_core/juce_core.h>

// Packs as the world sends them, written fast enough for a test to make tens of thousands of files.
namespace testing_support
{
    // A pack of count one-line SFZ files spread over folders ("d123/Piano Stereo Sustain 000123.sfz"),
    // each naming the one small WAV beside the folders.
    void writeManyInstrumentsPack (const juce::File& pack, int count, int folders);

    // count empty files spread over folders of perFolder files each.
    void writeEmptyFiles (const juce::File& pack, int count, int perFolder);

    // Folders nested levels deep ("d/d/d/..."), made relative to each other so that no path grows
    // past what the system takes at once.
    void writeNestedFolders (const juce::File& pack, int levels);

    // Removes a folder of any depth (rm does not need whole paths).
    void removeTree (const juce::File& folder);
}
