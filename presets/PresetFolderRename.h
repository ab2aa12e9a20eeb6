#pragma once

#include "platform/ExclusiveRename.h"
#include "platform/WholeFileWrite.h"

#include <juce_core/juce_core.h>

// Renames inside a presets folder (its Replaced folder included) that never replace a file, on every
// file system. Where the file system has neither no-replace renames nor hard links (FUSE exFAT and
// FAT), the rename is a plain one, made under the presets folder's lock once nothing has the name:
// every rename of this kind takes that lock, so none slips in between the check and the rename.
namespace PresetFolderRename
{
    Platform::NoReplaceResult withoutReplacing (const juce::File& presetsFolder, const juce::File& source,
                                                const juce::File& destination);

    // The same rename, for a StagedFile taking its name in the folder.
    Platform::StagedFile::NoReplaceRename in (const juce::File& presetsFolder);

    // The longest a rename waits while another process holds the folder's lock (a start installing
    // the factory set).
    static constexpr int lockWaitMilliseconds = 5000;
}
