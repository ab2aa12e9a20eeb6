/*
 * Manages the files a download keeps beside its pack folder: it names the archive and header dump,
 * makes a new staging folder for each download, and removes what a download left. The removal
 * functions expect the caller to hold the pack folder's claim. removeAbandoned finds dead
 * downloads through their lock files, takes each claim itself, and deletes a lock file only when
 * removeLeftovers reports nothing left.
 */
#include "content/PackDownloadFiles.h"

#include "content/PackDownload.h"
#include "content/PackFolderClaim.h"
#include "platform/FileKind.h"
#include "platform/TreeRemoval.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace PackDownloadFiles
{
    namespace
    {
        const juce::String stagingSuffix = ".unpacking";
        const juce::String lockSuffix = ".lock";
        constexpr int stagingDigits = 8;
        constexpr int maxStagingAttempts = 16;

        // ".X.unpacking" of older versions, or ".X.1234abcd.unpacking".
        bool isStagingFolderName (const juce::String& name, const juce::String& folderName)
        {
            // For folder "Piano", ".Piano.unpacking" gives an empty middle and
            // ".Piano.00001a2b.unpacking" gives the nine-character ".00001a2b". ".Piano
            // (2).00001a2b.unpacking" fails, so another pack's staging folders are left alone.
            const auto front = "." + folderName;
            if (! name.startsWith (front) || ! name.endsWith (stagingSuffix))
                return false;
            const auto middle = name.substring (front.length(), name.length() - stagingSuffix.length());
            return middle.isEmpty()
                || (middle.length() == stagingDigits + 1 && middle.startsWithChar ('.')
                    && middle.substring (1).containsOnly ("0123456789abcdef"));
        }

        // Removes a file the download wrote; a folder at its name is someone else's and stays.
        bool removeOwnFile (const juce::File& file)
        {
            // A file already gone (ENOENT) counts as removed, so a second clean-up of the same
            // download still reports success.
            return Platform::isPlainFolder (file) ? false : ::unlink (file.getFullPathName().toRawUTF8()) == 0 || errno == ENOENT;
        }
    }

    juce::String cutToBytes (const juce::String& text, int maxBytes)
    {
        auto end = text.getCharPointer();
        // Counts UTF-8 bytes character by character and stops before the first character that
        // would pass the limit. With "né" and maxBytes 2, 'n' brings the count to 1 and 'é' to 3,
        // so the result is "n". A negative maxBytes is treated as 0.
        for (size_t bytes = 0; ! end.isEmpty(); ++end)
        {
            bytes += juce::CharPointer_UTF8::getBytesRequiredFor (*end);
            if (bytes > (size_t) juce::jmax (0, maxBytes))
                break;
        }
        return juce::String (text.getCharPointer(), end);
    }

    juce::File archiveFor (const juce::File& instrumentsFolder, const juce::String& folderName)
    {
        return instrumentsFolder.getChildFile (folderName + ".pkg");
    }

    juce::File headerFileFor (const juce::File& archive)
    {
        return archive.getSiblingFile (archive.getFileName() + ".headers");
    }

    juce::File makeStagingFolder (const juce::File& instrumentsFolder, const juce::String& folderName)
    {
        for (int attempt = 0; attempt < maxStagingAttempts; ++attempt)
        {
            // Padding to eight digits keeps the name in the form isStagingFolderName accepts, so
            // 0x1a2b becomes "00001a2b".
            const auto digits = juce::String::toHexString (juce::Random::getSystemRandom().nextInt()).paddedLeft ('0', stagingDigits);
            const auto folder = instrumentsFolder.getChildFile ("." + folderName + "." + digits + stagingSuffix);
            // mkdir fails with EEXIST rather than reusing a folder, so each download gets a folder
            // no one else has written into. Any other error stops the attempts at once.
            if (::mkdir (folder.getFullPathName().toRawUTF8(), 0777) == 0)
                return folder;
            if (errno != EEXIST)
                break;
        }
        return {};
    }

    juce::File removeStagingFolders (const juce::File& instrumentsFolder, const juce::String& folderName)
    {
        // Stops at the first folder that cannot be removed and returns it, leaving any later
        // staging folders for another pass.
        for (const auto& name : Platform::childNames (instrumentsFolder))
            if (isStagingFolderName (name, folderName))
                if (const auto staging = instrumentsFolder.getChildFile (name); ! Platform::removeTree (staging))
                    return staging;
        return {};
    }

    bool removeLeftovers (const juce::File& instrumentsFolder, const juce::String& folderName)
    {
        // All three removals are evaluated before the result is combined, so a failure at one does
        // not skip the others.
        const auto stagingLeft = removeStagingFolders (instrumentsFolder, folderName) != juce::File();
        const auto archive = archiveFor (instrumentsFolder, folderName);
        const auto archiveGone = removeOwnFile (archive);
        const auto headersGone = removeOwnFile (headerFileFor (archive));
        return ! stagingLeft && archiveGone && headersGone;
    }

    void removeAbandoned (const juce::File& instrumentsFolder)
    {
        for (const auto& name : Platform::childNames (instrumentsFolder))
        {
            if (! name.startsWithChar ('.') || ! name.endsWith (lockSuffix))
                continue;
            // For example, ".Piano.lock" gives the folder name "Piano".
            const auto folderName = name.substring (1, name.length() - lockSuffix.length());
            if (! PackDownload::isPlainFolderName (folderName) || ! Platform::isRegularFile (instrumentsFolder.getChildFile (name)))
                continue;
            PackFolderClaim claim (instrumentsFolder, folderName);
            // The lock file is removed only when the claim is held and every leftover is gone.
            // Otherwise it stays, so a later pass finds this download again.
            if (claim.isHeld() && removeLeftovers (instrumentsFolder, folderName))
                claim.removeLockFileOnRelease();
        }
    }
}
