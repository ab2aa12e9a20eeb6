/*
 * Prepares preset folders for tests through the preset manager's own folder lookup, so they follow
 * wherever XDG_DATA_HOME currently points. It also tells the folder's marker and lock files apart
 * from presets.
 */
#include "support/PresetFolders.h"

#include "presets/PresetFolderLock.h"
#include "presets/PresetManager.h"
#include "presets/PresetMigrations.h"
#include "support/FactoryMarker.h"

namespace testing_support
{
    juce::File emptyPresetsFolder()
    {
        const auto folder = PresetManager::getPresetsFolder();
        // Everything in the folder goes first. The factory marker is then written back, so the
        // folder counts as already installed.
        folder.deleteRecursively();
        folder.createDirectory();
        writeFactoryMarker (folder);
        return folder;
    }

    FreshDataHome::FreshDataHome (FactorySet factorySet)
        : dataHome ("XDG_DATA_HOME", home.get().getFullPathName().toRawUTF8())
    {
        presetsFolder().createDirectory();
        // With FactorySet::missing, the presets folder is left brand new and empty.
        if (factorySet == FactorySet::installed)
            writeFactoryMarker (presetsFolder());
    }

    juce::File FreshDataHome::presetsFolder() const
    {
        // Asks again on each call, so the result follows XDG_DATA_HOME as it is set at that
        // moment.
        return PresetManager::getPresetsFolder();
    }

    bool isFolderBookkeeping (const juce::File& file)
    {
        const auto name = file.getFileName();
        return name == PresetMigrations::gateFixMarker || name == PresetMigrations::factoryMarker
               || name == PresetFolderLock::lockFileName;
    }
}
