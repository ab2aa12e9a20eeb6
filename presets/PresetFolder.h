#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The one flat folder of preset files and the mapping between a preset's name and its file.
// Names come from users, host projects and imported content; every operation reaches a file
// only through fileFor, which refuses a name whose file would not lie directly in the folder.
class PresetFolder
{
public:
    explicit PresetFolder (juce::File folderToUse);

    const juce::File& getFolder() const noexcept { return folder; }

    // The preset file of a name: the name unchanged plus ".xml". Nothing for an empty name, for one
    // that would climb out of the folder, reach into a sub-folder or name an absolute path, and for one
    // that starts with a dot: its file would be hidden, and hidden files are never listed.
    // When only a file whose extension differs in letter case exists (copied from a system that
    // ignores case), that file is the preset's file.
    std::optional<juce::File> fileFor (const juce::String& name) const;

    // Every preset file directly in the folder, in the order the file system gives: regular files and
    // links to one, not hidden. Anything else named like a preset (a FIFO, a device, a folder) is passed
    // over with a log line; a file gone since the listing, without one.
    juce::Array<juce::File> files() const;

    // Names of the preset files, ordered by file name (extension included) without regard to letter case.
    juce::StringArray names() const;

    static bool isPresetFile (const juce::File& file);
    static juce::String nameOf (const juce::File& file);

    static constexpr const char* extension = ".xml";

private:
    juce::File childNamed (const juce::String& fileName) const;
    std::optional<juce::File> existingFileWithOtherExtensionCase (const juce::String& name) const;

    juce::File folder;
};
