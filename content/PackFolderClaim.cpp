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

PackFolderClaim::PackFolderClaim (const juce::File& instrumentsFolder, const juce::String& folderName)
    : packFolder (instrumentsFolder.getChildFile (folderName))
{
    claimedInProcess = busyFolders().claim (packFolder);
    // Only one lock object per file in this process: closing a second one would drop the first's lock.
    if (claimedInProcess)
    {
        const auto attempt = processLock.emplace (lockFileFor (instrumentsFolder, folderName)).tryLock();
        held = attempt == Platform::FileRecordLock::Attempt::locked;
        busy = attempt == Platform::FileRecordLock::Attempt::heldElsewhere;
    }
    else
    {
        busy = true;
    }
}

PackFolderClaim::~PackFolderClaim()
{
    // The lock goes before the folder is free again, so the next claim's lock is not dropped with it.
    processLock.reset();
    if (claimedInProcess)
        busyFolders().release (packFolder);
}

juce::File PackFolderClaim::lockFileFor (const juce::File& instrumentsFolder, const juce::String& folderName)
{
    return instrumentsFolder.getChildFile ("." + folderName + ".lock");
}
