#include "content/ContentFiles.h"

#include "engine/common/PlainParameters.h"
#include "platform/FileKind.h"

namespace ContentFiles
{
    namespace
    {
        constexpr const char* audioExtensions[] = { ".wav", ".aif", ".aiff", ".flac", ".ogg", ".mp3" };

        void collect (const juce::File& folder, const juce::String& wildcard, bool recursive, juce::Array<juce::File>& found)
        {
            for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            {
                const auto file = entry.getFile();
                if (Platform::isPlainFolder (file))
                {
                    if (recursive)
                        collect (file, wildcard, recursive, found);
                }
                else if (Platform::isRegularFile (file) && file.getFileName().matchesWildcard (wildcard, true))
                {
                    found.add (file);
                }
            }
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
        juce::Array<juce::File> found;
        // The folder itself was picked: a link to a folder is followed there, and only there.
        if (Platform::isPlainFolder (folder) || (Platform::isSymbolicLink (folder) && folder.isDirectory()))
            collect (folder, wildcard, recursive, found);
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
