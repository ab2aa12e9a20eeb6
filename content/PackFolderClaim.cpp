#include "content/PackFolderClaim.h"
#include "platform/InProcessClaims.h"

PackFolderClaim::PackFolderClaim (const juce::File& instrumentsFolder, const juce::String& folderName)
    : packFolder (instrumentsFolder.getChildFile (folderName))
{
    claimedInProcess = Platform::InProcessClaims::claim (packFolder, juce::Time::getMillisecondCounter());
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
    if (held && removeLockFile)
        processLock->removeFile();
    // The lock goes before the folder is free again, so the next claim's lock is not dropped with it.
    processLock.reset();
    if (claimedInProcess)
        Platform::InProcessClaims::release (packFolder);
}

juce::File PackFolderClaim::lockFileFor (const juce::File& instrumentsFolder, const juce::String& folderName)
{
    return instrumentsFolder.getChildFile ("." + folderName + ".lock");
}
