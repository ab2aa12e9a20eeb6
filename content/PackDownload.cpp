#include "content/PackDownload.h"

#include "content/ContentFiles.h"
#include "content/DownloadReason.h"
#include "content/PackFolderClaim.h"
#include "platform/ChildProcessRunner.h"
#include "platform/FileKind.h"

namespace PackDownload
{
    namespace
    {
        using Outcome = Platform::ChildProcessRunner::Outcome;

        // Where curl writes the response headers, for the status line of a failed request.
        juce::File headerFileFor (const juce::File& archive)
        {
            return archive.getSiblingFile (archive.getFileName() + ".headers");
        }

        // "" when curl fetched something that may be an archive, else the result text with its reason.
        juce::String fetchFailure (const Platform::ChildProcessRunner::Result& fetched, int httpStatus,
                                   const juce::File& archive, const Limits& limits)
        {
            if (fetched.outcome == Outcome::stopped)
                return downloadFailed;
            if (fetched.outcome == Outcome::timedOut)
                return DownloadReason::withReason (downloadFailed, DownloadReason::timedOut);
            if (fetched.exitCode != 0)
                return DownloadReason::withReason (downloadFailed, DownloadReason::forCurlExit (fetched.exitCode, httpStatus));
            if (! Platform::isRegularFile (archive) || archive.getSize() < limits.minimumArchiveBytes)
                return DownloadReason::withReason (downloadFailed, DownloadReason::tooSmall);
            return {};
        }

        juce::String unpack (const juce::File& archive, const juce::File& packFolder, bool drumKit,
                             const std::atomic<bool>* stopRequested, const Tools& tools, const Limits& limits)
        {
            packFolder.deleteRecursively();
            packFolder.createDirectory();
            const auto unpacked = Platform::ChildProcessRunner::run (makeTarArguments (tools.tar, archive, packFolder),
                                                                     limits.unpackMs, stopRequested);
            archive.deleteFile();
            removeSpecialEntries (packFolder);
            // Only a finished import marks a kit installed, never the archive's own content.
            packFolder.getChildFile (kitImportedMarker).deleteRecursively();

            // What bsdtar unpacked counts even when it stumbled over one damaged entry of a good archive.
            // A drum kit holds no SFZ: whether its files make a kit is the kit import's to say.
            if (! ContentFiles::findFiles (packFolder, drumKit ? "*" : "*.sfz", true).isEmpty())
                return {};

            packFolder.deleteRecursively();
            if (unpacked.outcome == Outcome::timedOut)
                return DownloadReason::withReason (downloadFailed, DownloadReason::timedOut);
            if (unpacked.outcome != Outcome::finished || unpacked.exitCode != 0)
                return DownloadReason::withReason (downloadFailed, DownloadReason::notAnArchive);
            return drumKit ? juce::String() : DownloadReason::withReason (noSfzFound, DownloadReason::nothingInside);
        }
    }

    juce::StringArray makeCurlArguments (const juce::File& curl, const juce::File& archive, const juce::String& address)
    {
        // "--" keeps an address starting with "-" from being read as an option; --globoff keeps
        // "[1-3]" from fetching three addresses; only web protocols, also after a redirect.
        // The headers go to a file of their own: a failure names the server's status from it.
        return { curl.getFullPathName(), "-fsSL", "--retry", "2", "--proto", "=http,https", "--proto-redir",
                 "=http,https", "--globoff", "--dump-header", headerFileFor (archive).getFullPathName(),
                 "-o", archive.getFullPathName(), "--", address };
    }

    juce::StringArray makeTarArguments (const juce::File& tar, const juce::File& archive, const juce::File& packFolder)
    {
        return { tar.getFullPathName(), "-xf", archive.getFullPathName(), "-C", packFolder.getFullPathName() };
    }

    bool isPlainFolderName (const juce::String& folderName)
    {
        return folderName.isNotEmpty() && folderName != "." && folderName != ".."
            && ! folderName.containsAnyOf ("/\\") && ! folderName.containsChar (0);
    }

    bool isPackInstalled (const juce::File& instrumentsFolder, const juce::String& folderName)
    {
        if (! isPlainFolderName (folderName))
            return false;
        const auto packFolder = instrumentsFolder.getChildFile (folderName);
        return Platform::isRegularFile (packFolder.getChildFile (kitImportedMarker))
            || ! ContentFiles::findFiles (packFolder, "*.sfz", true).isEmpty();
    }

    void markKitImported (const juce::File& instrumentsFolder, const juce::String& folderName)
    {
        if (isPlainFolderName (folderName) && Platform::isPlainFolder (instrumentsFolder.getChildFile (folderName)))
            instrumentsFolder.getChildFile (folderName).getChildFile (kitImportedMarker).create();
    }

    juce::String downloadPack (const juce::File& instrumentsFolder, const juce::String& address,
                               const juce::String& folderName, bool drumKit,
                               const std::atomic<bool>* stopRequested, const Tools& tools, const Limits& limits)
    {
        if (! isPlainFolderName (folderName) || address.isEmpty())
            return badAddress;
        if (isPackInstalled (instrumentsFolder, folderName))
            return {};
        if (! Platform::isRegularFile (tools.curl) || ! Platform::isRegularFile (tools.tar))
            return toolsMissing;

        instrumentsFolder.createDirectory();
        const PackFolderClaim claim (instrumentsFolder, folderName);
        if (! claim.isHeld())
            return alreadyDownloading;

        const auto packFolder = instrumentsFolder.getChildFile (folderName);
        const auto archive = instrumentsFolder.getChildFile (folderName + ".pkg");
        const auto headerFile = headerFileFor (archive);
        archive.deleteFile();
        headerFile.deleteFile();

        const auto fetched = Platform::ChildProcessRunner::run (makeCurlArguments (tools.curl, archive, address),
                                                                limits.downloadMs, stopRequested);
        const auto httpStatus = DownloadReason::lastHttpStatus (headerFile);
        headerFile.deleteFile();
        if (fetched.outcome == Outcome::failedToStart)
            return couldNotStart;

        if (const auto failure = fetchFailure (fetched, httpStatus, archive, limits); failure.isNotEmpty())
        {
            archive.deleteFile();
            return failure;
        }

        return unpack (archive, packFolder, drumKit, stopRequested, tools, limits);
    }

    void removeSpecialEntries (const juce::File& folder)
    {
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        {
            const auto file = entry.getFile();
            if (Platform::isPlainFolder (file))
                removeSpecialEntries (file);
            else if (! Platform::isRegularFile (file))
                file.deleteFile();
        }
    }
}
