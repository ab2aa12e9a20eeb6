#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace Platform
{
    // The product folder "Ambrel" in the user's data home ($XDG_DATA_HOME, else ~/.local/share).
    // Not created here: callers create what they write into.
    juce::File productDataFolder();

    // Files by their place in the data folder ("Instruments/Alpha/Kit.sfz"), which stays the same when
    // the folder is copied or moved. The folder is looked up once, for callers that ask of many files.
    class DataFolderPlaces
    {
    public:
        DataFolderPlaces();

        // The file's place; nothing for a file outside the data folder.
        std::optional<juce::String> placeOf (const juce::File& file) const;

        // Whether a path kept by an earlier start names the file: its full path, its place, or the full
        // path to its place in an earlier data folder (".../Ambrel/" followed by the place).
        bool names (const juce::String& keptPath, const juce::File& file) const;

        // The file a path kept by an earlier start names now: a place in the current data folder, or a full
        // path followed there (see foundAgainInDataFolder).
        juce::File fileNamed (const juce::String& keptPath) const;

    private:
        juce::String folderPath;
    };

    // A full path kept in a preset or a state, followed to where the data folder is now: the path as it
    // is while something has that name or when it lies in no data folder; otherwise the same place in
    // the current data folder, when something is there. A home restored from a backup or a data folder
    // copied elsewhere keeps its presets playing their samples; files elsewhere are left as they are.
    juce::String foundAgainInDataFolder (const juce::String& path);
}
