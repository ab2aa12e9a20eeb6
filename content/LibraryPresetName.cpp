/*
 * Builds the preset name for an imported sample folder and finds a free variant of a name,
 * checking both the preset files already on disk and the names given earlier in this run.
 */
#include "content/LibraryPresetName.h"

#include "presets/ControlCharacters.h"
#include "presets/PresetNames.h"

namespace LibraryPresetName
{
    juce::String forFolder (const juce::File& folder)
    {
        const auto parentName = folder.getParentDirectory().getFileName();
        const auto folderName = folder.getFileName();

        auto base = folderName;
        // With parent "Strings" and folder "Strings_Cello", the part after the first seven
        // characters is "_Cello", and trimming gives "Cello".
        if (parentName.isNotEmpty() && folderName.startsWithIgnoreCase (parentName))
            base = folderName.substring (parentName.length()).trimCharactersAtStart (" -_");
        // A folder named just like its parent leaves nothing after the cut, so the whole name
        // stays and gives "Strings - Strings".
        if (base.isEmpty())
            base = folderName;

        // Folder names from a pack may hold line breaks and other control characters; a preset name never does.
        return PresetNames::fromFile (ControlCharacters::removeAll (parentName.isNotEmpty() ? parentName + " - " + base : base),
                                      PresetNames::bytesForSuffix);
    }

    juce::String unused (const juce::String& name, const juce::StringArray& usedInRun, const PresetFolder& presets)
    {
        const auto isTaken = [&] (const juce::String& candidate)
        {
            const auto file = presets.fileFor (candidate);
            // A variant the preset folder refuses counts as taken, so the loop moves on to the
            // next counter.
            return ! file.has_value() || file->exists() || usedInRun.contains (candidate);
        };

        // Empty tells the caller that no preset can be saved under the name at all.
        if (! presets.fileFor (name))
            return {};

        auto candidate = name;
        // When "Pad" was used in this run and "Pad (2)" exists as a file, the result is "Pad (3)".
        for (int counter = 2; isTaken (candidate); ++counter)
            candidate = name + " (" + juce::String (counter) + ")";
        return candidate;
    }
}
