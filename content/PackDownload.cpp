#include "content/PackDownload.h"

#include "content/ArchiveListing.h"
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

        // curl's exit code when the server announced more than --max-filesize.
        constexpr int curlFileTooLargeExit = 63;
        // A write that failed for want of space leaves less than this free.
        constexpr juce::int64 fullVolumeBytes = 1 << 20;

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
            if (fetched.outcome == Outcome::overLimit || fetched.exitCode == curlFileTooLargeExit)
                return DownloadReason::withReason (downloadFailed, DownloadReason::archiveOver (limits.archiveBytes));
            if (fetched.exitCode != 0)
                return DownloadReason::withReason (downloadFailed, DownloadReason::forCurlExit (fetched.exitCode, httpStatus));
            if (! Platform::isRegularFile (archive) || archive.getSize() < limits.minimumArchiveBytes)
                return DownloadReason::withReason (downloadFailed, DownloadReason::tooSmall);
            return {};
        }

        // "" when what the archive lists fits the limits and the volume, else the result text with its reason.
        juce::String roomFailure (const juce::File& archive, const juce::File& instrumentsFolder,
                                  const std::atomic<bool>* stopRequested, const Tools& tools, const Limits& limits)
        {
            const auto size = ArchiveListing::measure (tools.tar, archive, archive.getSiblingFile (archive.getFileName() + ".list"),
                                                       limits.unpackMs, stopRequested);
            if (size.listed.outcome == Outcome::stopped)
                return downloadFailed;
            if (size.listed.outcome == Outcome::timedOut)
                return DownloadReason::withReason (downloadFailed, DownloadReason::timedOut);
            if (size.bytes > limits.unpackedBytes)
                return DownloadReason::withReason (downloadFailed, DownloadReason::unpacksOver (limits.unpackedBytes));
            const auto needed = size.diskBytes + limits.freeSpaceMargin;
            if (needed > instrumentsFolder.getBytesFreeOnVolume())
                return DownloadReason::withReason (downloadFailed, DownloadReason::needsFreeSpace (needed));
            return {};
        }

        juce::String unpack (const juce::File& archive, const juce::File& packFolder, bool drumKit,
                             const std::atomic<bool>* stopRequested, const Tools& tools, const Limits& limits)
        {
            if (const auto refusal = roomFailure (archive, packFolder.getParentDirectory(), stopRequested, tools, limits);
                refusal.isNotEmpty())
            {
                archive.deleteFile();
                return refusal;
            }

            packFolder.deleteRecursively();
            packFolder.createDirectory();
            // An archive whose content outgrows its listing is stopped before it eats the margin.
            Platform::ChildProcessRunner::Watch watch;
            watch.overLimit = [&] { return packFolder.getBytesFreeOnVolume() < limits.freeSpaceMargin / 2; };
            const auto unpacked = Platform::ChildProcessRunner::run (makeTarArguments (tools.tar, archive, packFolder),
                                                                     limits.unpackMs, stopRequested, watch);
            // Measured before the archive goes, which frees its space again.
            const auto filledVolume = unpacked.outcome == Outcome::overLimit
                || (unpacked.outcome == Outcome::finished && unpacked.exitCode != 0
                    && packFolder.getBytesFreeOnVolume() < fullVolumeBytes);
            archive.deleteFile();
            if (filledVolume)
            {
                packFolder.deleteRecursively();
                return DownloadReason::withReason (downloadFailed, DownloadReason::diskFull);
            }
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

    juce::StringArray makeCurlArguments (const juce::File& curl, const juce::File& archive, const juce::String& address,
                                         juce::int64 archiveBytes)
    {
        // "--" keeps an address starting with "-" from being read as an option; --globoff keeps
        // "[1-3]" from fetching three addresses; only web protocols, also after a redirect.
        // The headers go to a file of their own: a failure names the server's status from it.
        // --max-filesize refuses an announced length over the limit; a stream without one is
        // watched while it is written.
        return { curl.getFullPathName(), "-fsSL", "--retry", "2", "--proto", "=http,https", "--proto-redir",
                 "=http,https", "--globoff", "--max-filesize", juce::String (archiveBytes),
                 "--dump-header", headerFileFor (archive).getFullPathName(),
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

        Platform::ChildProcessRunner::Watch watch;
        watch.overLimit = [&] { return archive.getSize() > limits.archiveBytes; };
        const auto fetched = Platform::ChildProcessRunner::run (makeCurlArguments (tools.curl, archive, address, limits.archiveBytes),
                                                                limits.downloadMs, stopRequested, watch);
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
