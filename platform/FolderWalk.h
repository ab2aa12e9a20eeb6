#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace Platform
{
    // A walk below a folder that reads each folder's entries once, by the types the folder listing
    // gives (no look at each entry on file systems that tell them), and that neither follows nor lists
    // symbolic links. It reads no folder nested deeper than maxDepth below the start and stops after
    // maxEntries entries, whatever an archive from the world holds.
    class FolderWalk
    {
    public:
        FolderWalk (int maxDepth, int maxEntries);

        struct Found
        {
            juce::Array<juce::File> files;   // regular files whose name matches the wildcard
            juce::Array<juce::File> folders; // every folder below the start (not the start itself)
            bool tooDeep = false;            // a folder was left unread for its depth
            bool tooMany = false;            // the walk stopped at its entry count
            bool others = false;             // it passed an entry that is neither (a link, a FIFO...)
            bool stopped = false;            // it was asked to stop before reading every folder
        };

        // Below the start only its own entries when recursive is false. The start is read as given,
        // also when it is a link to a folder. A walk for work that can be cut short (an import the user
        // quits) looks at stopRequested before each folder it reads.
        Found walk (const juce::File& start, const juce::String& wildcard, bool recursive,
                    const std::atomic<bool>* stopRequested = nullptr) const;

    private:
        int maxDepth, maxEntries;
    };
}
