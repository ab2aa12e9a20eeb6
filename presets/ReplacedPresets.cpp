/*
 * Moves a preset file into the Replaced sub-folder beside it, or keeps a copy of its bytes there,
 * under the first free name. moveAside and keepCopy both hand placeUnderFreeName a callback that
 * tries one candidate name without replacing anything and reports whether that name was taken; the
 * loop then tries the next counter, up to maxCounter. keepCopy's callback first tries a hard link.
 * Where links are unsupported, it reads the file once and stages a copy, which it then offers
 * under each candidate name.
 */
#include "presets/ReplacedPresets.h"
#include "platform/ExclusiveRename.h"
#include "platform/FileError.h"
#include "platform/RegularFileRead.h"
#include "platform/WholeFileWrite.h"
#include "presets/PresetFile.h"
#include "presets/PresetFolderRename.h"
#include "presets/PresetNames.h"

#include <cerrno>
#include <memory>
#include <sys/stat.h>

namespace
{
    // Not getChildFile: it reads a name starting with "~" as the home folder.
    juce::File childNamed (const juce::File& folder, const juce::String& fileName)
    {
        return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + fileName);
    }

    juce::Result ensureFolder (const juce::File& folder)
    {
        // EEXIST counts as success only when the path is a directory, so a plain file named
        // Replaced makes this fail instead of being used as the folder.
        if (::mkdir (folder.getFullPathName().toRawUTF8(), 0755) == 0 || (errno == EEXIST && folder.isDirectory()))
            return juce::Result::ok();
        return Platform::fileFailure (errno);
    }

    // Places the file in the Replaced folder under the first name that place finds free: the file's own
    // name, then the name with " (2)", " (3)", ...
    template <typename Place>
    juce::Result placeUnderFreeName (const juce::File& presetFile, Place&& place)
    {
        const auto replaced = ReplacedPresets::folderIn (presetFile.getParentDirectory());
        if (const auto made = ensureFolder (replaced); made.failed())
            return juce::Result::fail ("the folder " + replaced.getFullPathName() + " could not be made: " + made.getErrorMessage());

        const auto base = presetFile.getFileNameWithoutExtension();
        const auto extension = presetFile.getFileExtension();
        // Counter 1 gives the file's own name, since numbered adds nothing for 1: "Pad.xml", then
        // "Pad (2).xml", "Pad (3).xml".
        for (int counter = 1; counter <= ReplacedPresets::maxCounter; ++counter)
        {
            const auto placed = place (childNamed (replaced, PresetNames::numbered (base, counter) + extension));
            // Any result other than a taken name ends the loop, success and failure alike; only a
            // name clash moves on to the next counter.
            if (! placed.nameTaken)
                return placed.result;
        }
        return juce::Result::fail ("the folder " + replaced.getFullPathName() + " has no free name for " + presetFile.getFileName());
    }
}

juce::File ReplacedPresets::folderIn (const juce::File& presetsFolder)
{
    return childNamed (presetsFolder, folderName);
}

juce::Result ReplacedPresets::moveAside (const juce::File& presetFile)
{
    return placeUnderFreeName (presetFile, [&presetFile] (const juce::File& candidate) {
        return PresetFolderRename::withoutReplacing (presetFile.getParentDirectory(), presetFile, candidate);
    });
}

juce::Result ReplacedPresets::keepCopy (const juce::File& presetFile)
{
    // A link costs no room on a full disk; a copy is written whole before it takes a name.
    std::unique_ptr<Platform::StagedFile> copy;
    return placeUnderFreeName (presetFile, [&] (const juce::File& candidate) -> Platform::NoReplaceResult {
        // The copy is read and staged only once, on the first candidate that needs it, and the
        // same staged file is offered under every later name.
        if (copy == nullptr)
        {
            const auto linked = Platform::linkWithoutReplacing (presetFile, candidate);
            // A link result, whether success, failure or a taken name, is returned as it is; the
            // copy path runs only where links are unsupported.
            if (! linked.linksUnsupported)
                return linked;

            juce::MemoryBlock bytes;
            // Reads at most PresetFile::maxFileBytes and follows a link to the regular file it
            // leads to.
            if (Platform::readRegularFile (presetFile, PresetFile::maxFileBytes, Platform::LinkRule::followedToRegularFile, bytes)
                != Platform::FileReadOutcome::read)
                return { juce::Result::fail (presetFile.getFileName() + " could not be read") };
            copy = std::make_unique<Platform::StagedFile> (candidate, bytes.getData(), bytes.getSize());
        }
        // takeName's result decides, like the link's, whether the loop goes on to the next
        // counter.
        return copy->takeName (candidate, PresetFolderRename::in (presetFile.getParentDirectory()));
    });
}
