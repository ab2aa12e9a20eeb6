#include "content/PackFolderClaim.h"

#include <mutex>
#include <set>

namespace
{
    // A record lock belongs to the whole process, so threads need their own exclusion.
    class BusyFolders
    {
    public:
        bool claim (const juce::File& folder)
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return folders.insert (folder.getFullPathName()).second;
        }

        void release (const juce::File& folder)
        {
            const std::lock_guard<std::mutex> lock (mutex);
            folders.erase (folder.getFullPathName());
        }

    private:
        std::mutex mutex;
        std::set<juce::String> folders;
    };

    BusyFolders& busyFolders()
    {
        static BusyFolders instance;
        return instance;
    }
}

// The framework takes an absolute path as the lock file itself instead of a name in its own lock folder.
PackFolderClaim::PackFolderClaim (const juce::File& instrumentsFolder, const juce::String& folderName)
    : packFolder (instrumentsFolder.getChildFile (folderName)),
      processLock (lockFileFor (instrumentsFolder, folderName).getFullPathName())
{
    claimedInProcess = busyFolders().claim (packFolder);
    // Only one lock object per file in this process: closing a second one would drop the first's lock.
    held = claimedInProcess && processLock.enter (0);
}

PackFolderClaim::~PackFolderClaim()
{
    if (held)
        processLock.exit();
    if (claimedInProcess)
        busyFolders().release (packFolder);
}

juce::File PackFolderClaim::lockFileFor (const juce::File& instrumentsFolder, const juce::String& folderName)
{
    return instrumentsFolder.getChildFile ("." + folderName + ".lock");
}
