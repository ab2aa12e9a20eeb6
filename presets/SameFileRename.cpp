#include "presets/SameFileRename.h"

#include "platform/FileKind.h"
#include "presets/PresetFolder.h"
#include "presets/PresetFolderLock.h"
#include "presets/PresetFolderRename.h"

#include <optional>

namespace SameFileRename
{
    namespace
    {
        juce::File hiddenNameFor (const juce::File& destination)
        {
            return destination.getSiblingFile (hiddenPrefix + destination.getFileName());
        }

        // The preset file a hidden name is on its way to; nothing for any other name.
        std::optional<juce::File> destinationOf (const juce::File& presetsFolder, const juce::String& name)
        {
            if (! name.startsWith (hiddenPrefix))
                return std::nullopt;
            const auto destination = presetsFolder.getChildFile (name.substring (juce::String (hiddenPrefix).length()));
            return PresetFolder::isPresetFile (destination) ? std::optional<juce::File> (destination) : std::nullopt;
        }
    }

    juce::Result rename (const juce::File& presetsFolder, const juce::File& source, const juce::File& destination)
    {
        // A start finishing an interrupted rename must not take the file between the two steps.
        const PresetFolderLock lock (presetsFolder, juce::Time::getMillisecondCounter() + PresetFolderRename::lockWaitMilliseconds);
        if (! lock.allowsJob())
            return juce::Result::fail ("another instance is rewriting the presets folder; try again in a moment");

        const auto hidden = hiddenNameFor (destination);
        if (const auto hiddenTaken = PresetFolderRename::withoutReplacing (presetsFolder, source, hidden); hiddenTaken.result.failed())
            return hiddenTaken.result;
        const auto renamed = PresetFolderRename::withoutReplacing (presetsFolder, hidden, destination);
        if (renamed.wasOk())
            return renamed.result;
        // Something took the name in between: the preset goes back to its old name, or, should that be
        // taken as well, stays hidden for the next start.
        PresetFolderRename::withoutReplacing (presetsFolder, hidden, source);
        return renamed.result;
    }

    void finishInterrupted (const juce::File& presetsFolder, juce::uint32 lockDeadline)
    {
        // Asked at every start: the lock is taken only when there is something to finish.
        juce::StringArray names;
        for (const auto& name : Platform::childNames (presetsFolder))
            if (destinationOf (presetsFolder, name))
                names.add (name);
        if (names.isEmpty())
            return;

        const PresetFolderLock lock (presetsFolder, lockDeadline);
        if (! lock.allowsJob())
            return;
        for (const auto& name : names)
        {
            const auto hidden = presetsFolder.getChildFile (name);
            if (! Platform::identityOf (hidden))
                continue;
            if (const auto renamed = PresetFolderRename::withoutReplacing (presetsFolder, hidden, *destinationOf (presetsFolder, name));
                renamed.result.failed())
                juce::Logger::writeToLog ("Could not give " + hidden.getFullPathName() + " its name back: " + renamed.result.getErrorMessage());
        }
    }
}
