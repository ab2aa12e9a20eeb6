/*
 * Renames a preset file without replacing an existing destination. When the platform lacks the
 * exclusive steps for that, it takes the presets folder lock for up to lockWaitMilliseconds and
 * renames through renameIfFree under it. If another holder keeps the lock, it fails with a
 * message.
 */
#include "presets/PresetFolderRename.h"
#include "presets/PresetFolderLock.h"

namespace PresetFolderRename
{
    Platform::NoReplaceResult withoutReplacing (const juce::File& presetsFolder, const juce::File& source,
                                                const juce::File& destination)
    {
        auto renamed = Platform::renameWithoutReplacing (source, destination);
        if (! renamed.exclusiveStepsUnsupported)
            return renamed;

        const PresetFolderLock lock (presetsFolder, juce::Time::getMillisecondCounter() + lockWaitMilliseconds);
        if (! lock.allowsJob())
            return { juce::Result::fail ("another instance is rewriting the presets folder; try again in a moment") };
        return Platform::renameIfFree (source, destination);
    }

    // Binds withoutReplacing to this folder in the rename form StagedFile uses; the folder is
    // captured by value.
    Platform::StagedFile::NoReplaceRename in (const juce::File& presetsFolder)
    {
        return [presetsFolder] (const juce::File& source, const juce::File& destination) {
            return withoutReplacing (presetsFolder, source, destination);
        };
    }
}
