#include "content/ContentFiles.h"

#include "engine/common/PlainParameters.h"
#include "platform/FileKind.h"
#include "platform/FolderWalk.h"

namespace ContentFiles
{
    namespace
    {
        constexpr const char* audioExtensions[] = { ".wav", ".aif", ".aiff", ".flac", ".ogg", ".mp3" };

        Platform::FolderWalk::Found walk (const juce::File& folder, const juce::String& wildcard, bool recursive)
        {
            // The folder itself was picked: a link to a folder is followed there, and only there.
            if (! Platform::isPlainFolder (folder) && ! (Platform::isSymbolicLink (folder) && folder.isDirectory()))
                return {};

            auto found = Platform::FolderWalk (maxWalkDepth, maxWalkEntries).walk (folder, wildcard, recursive);
            if (found.tooMany)
                juce::Logger::writeToLog ("Stopped reading " + folder.getFullPathName() + " after "
                                          + juce::String (maxWalkEntries) + " entries");
            else if (found.tooDeep)
                juce::Logger::writeToLog ("Left folders more than " + juce::String (maxWalkDepth)
                                          + " levels deep unread in " + folder.getFullPathName());
            return found;
        }

        void sortByPath (juce::Array<juce::File>& files)
        {
            std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
                       { return a.getFullPathName() < b.getFullPathName(); });
        }
    }

    bool hasAudioExtension (const juce::File& file)
    {
        const auto extension = file.getFileExtension();
        for (const auto* candidate : audioExtensions)
            if (extension.equalsIgnoreCase (candidate))
                return true;
        return false;
    }

    juce::Array<juce::File> findFiles (const juce::File& folder, const juce::String& wildcard, bool recursive)
    {
        auto found = walk (folder, wildcard, recursive).files;
        sortByPath (found);
        return found;
    }

    juce::Array<juce::File> findFolders (const juce::File& folder, bool recursive)
    {
        auto found = walk (folder, {}, recursive).folders;
        sortByPath (found);
        return found;
    }

    juce::Array<juce::File> findAudioFiles (const juce::File& folder, bool recursive)
    {
        auto found = findFiles (folder, "*", recursive);
        found.removeIf ([] (const juce::File& file) { return ! hasAudioExtension (file); });
        return found;
    }

    namespace
    {
        // Nothing for a missing file: most callers look for files that may well not be there.
        juce::String reasonPassedOver (Platform::FileReadOutcome outcome, juce::int64 maxBytes)
        {
            switch (outcome)
            {
                case Platform::FileReadOutcome::notRegularFile: return "not a regular file";
                case Platform::FileReadOutcome::tooLarge: return "larger than " + juce::String (maxBytes) + " bytes";
                case Platform::FileReadOutcome::unreadable: return "cannot be read";
                case Platform::FileReadOutcome::read:
                case Platform::FileReadOutcome::missing: break;
            }
            return {};
        }
    }

    bool readTextFile (const juce::File& file, juce::int64 maxBytes, juce::String& text, Platform::LinkRule links)
    {
        text.clear();
        juce::MemoryBlock bytes;
        const auto outcome = Platform::readRegularFile (file, maxBytes, links, bytes);
        if (outcome != Platform::FileReadOutcome::read)
        {
            if (const auto reason = reasonPassedOver (outcome, maxBytes); reason.isNotEmpty())
                juce::Logger::writeToLog ("Passed over " + file.getFullPathName() + ": " + reason);
            return false;
        }

        text = juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
        return true;
    }

    void setPlainParameter (juce::AudioProcessorValueTreeState& parameters, const juce::String& id, float plainValue)
    {
        PlainParameters::set (parameters, id, plainValue);
    }
}
