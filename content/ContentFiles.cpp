/*
 * Importers' folder searches and helpers: findFiles and findFolders both go through one walk that
 * checks the starting folder, runs Platform::FolderWalk within maxWalkDepth and maxWalkEntries,
 * logs when it stopped early, and then sorts by full path. findAudioFiles narrows findFiles to
 * sample files, and setPlainParameter hands over to PlainParameters.
 */
#include "content/ContentFiles.h"

#include "engine/common/PlainParameters.h"
#include "engine/sampler/SampleFileExtensions.h"
#include "platform/FileKind.h"
#include "platform/FolderWalk.h"

namespace ContentFiles
{
    namespace
    {
        // A default Found, with nothing in it, comes back when the folder is neither a plain
        // folder nor a link that leads to a folder.
        Platform::FolderWalk::Found walk (const juce::File& folder, const juce::String& wildcard, bool recursive,
                                          const std::atomic<bool>* stopRequested)
        {
            // The folder itself was picked: a link to a folder is followed there, and only there.
            if (! Platform::isPlainFolder (folder) && ! (Platform::isSymbolicLink (folder) && folder.isDirectory()))
                return {};

            auto found = Platform::FolderWalk (maxWalkDepth, maxWalkEntries).walk (folder, wildcard, recursive, stopRequested);
            // Only one line is logged, and the entry bound wins: a walk that hit both bounds is
            // reported as too many.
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
            // Compares the path strings themselves, so the order does not depend on the file
            // system; "/a/B.wav" sorts before "/a/a.wav".
            std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
                       { return a.getFullPathName() < b.getFullPathName(); });
        }
    }

    bool hasAudioExtension (const juce::File& file)
    {
        return SampleFileExtensions::isSampleFile (file);
    }

    juce::Array<juce::File> findFiles (const juce::File& folder, const juce::String& wildcard, bool recursive,
                                       const std::atomic<bool>* stopRequested)
    {
        auto found = walk (folder, wildcard, recursive, stopRequested).files;
        sortByPath (found);
        return found;
    }

    juce::Array<juce::File> findFolders (const juce::File& folder, bool recursive, const std::atomic<bool>* stopRequested)
    {
        auto found = walk (folder, {}, recursive, stopRequested).folders;
        sortByPath (found);
        return found;
    }

    juce::Array<juce::File> findAudioFiles (const juce::File& folder, bool recursive, const std::atomic<bool>* stopRequested)
    {
        // Walks with "*" and then drops whatever is not a sample file, so what is left keeps its
        // path order.
        auto found = findFiles (folder, "*", recursive, stopRequested);
        found.removeIf ([] (const juce::File& file) { return ! hasAudioExtension (file); });
        return found;
    }

    void setPlainParameter (juce::AudioProcessorValueTreeState& parameters, const juce::String& id, float plainValue)
    {
        PlainParameters::set (parameters, id, plainValue);
    }
}
