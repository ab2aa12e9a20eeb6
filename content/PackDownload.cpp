#include "content/PackDownload.h"

#include "content/ArchiveListing.h"
#include "content/ContentFiles.h"
#include "content/DownloadReason.h"
#include "content/PackFolderClaim.h"
#include "content/TarArchiveEnd.h"
#include "platform/ChildProcessRunner.h"
#include "platform/FileKind.h"
#include "platform/FolderExchange.h"
#include "platform/FolderWalk.h"
#include "platform/VolumeSpace.h"
#include "platform/WholeFileWrite.h"

namespace PackDownload
{
    namespace
    {
        using Outcome = Platform::ChildProcessRunner::Outcome;

        // curl's exit code when the server announced more than --max-filesize.
        constexpr int curlFileTooLargeExit = 63;
        // The time within which curl may retry a failed request.
        constexpr int maxRetrySeconds = 120;
        // A write that failed for want of space leaves less than this free.
        constexpr juce::int64 fullVolumeBytes = 1 << 20;

        // Where curl writes the response headers, for the status line of a failed request.
        juce::File headerFileFor (const juce::File& archive)
        {
            return archive.getSiblingFile (archive.getFileName() + ".headers");
        }

        // The hidden folder beside the pack folder that a pack is unpacked into; nothing reads it.
        juce::File stagingFolderFor (const juce::File& instrumentsFolder, const juce::String& folderName)
        {
            return instrumentsFolder.getChildFile ("." + folderName + ".unpacking");
        }

        juce::String failed (const juce::String& reason)
        {
            return DownloadReason::withReason (downloadFailed, reason);
        }

        bool isVolumeFull (const juce::File& folder)
        {
            return folder.getBytesFreeOnVolume() < fullVolumeBytes || Platform::isOutOfInodes (folder);
        }

        // Why a file the download writes beside the pack folder could not be made.
        juce::String writeFailure (const juce::File& file)
        {
            return failed (isVolumeFull (file.getParentDirectory()) ? DownloadReason::diskFull : DownloadReason::cannotWrite (file));
        }

        // "" when curl fetched something that may be an archive, else the result text with its reason.
        juce::String fetchFailure (const Platform::ChildProcessRunner::Result& fetched, int httpStatus,
                                   const juce::File& archive, const Limits& limits)
        {
            if (fetched.outcome == Outcome::stopped)
                return failed (DownloadReason::stopped);
            if (fetched.outcome == Outcome::timedOut)
                return failed (DownloadReason::timedOut);
            if (fetched.outcome == Outcome::overLimit || fetched.exitCode == curlFileTooLargeExit)
                return failed (DownloadReason::archiveOver (limits.archiveBytes));
            // Measured before the archive goes; curl may even crash when it cannot write its headers.
            if (fetched.exitCode != 0 && isVolumeFull (archive.getParentDirectory()))
                return failed (DownloadReason::diskFull);
            if (fetched.exitCode != 0)
                return failed (DownloadReason::forCurlExit (fetched.exitCode, httpStatus));
            if (! Platform::isRegularFile (archive) || archive.getSize() < limits.minimumArchiveBytes)
                return failed (DownloadReason::tooSmall);
            return {};
        }

        // "" when the archive listed whole and what it lists fits the limits and the volume, else the
        // result text with its reason. A server that closes early without having announced a length
        // leaves a cut archive that curl takes for whole: its listing fails, often before any entry.
        juce::String listingFailure (const ArchiveListing::Size& listing, bool mayBeCut, const juce::File& instrumentsFolder,
                                     const Limits& limits)
        {
            if (listing.listed.outcome == Outcome::stopped)
                return failed (DownloadReason::stopped);
            if (listing.listed.outcome == Outcome::timedOut)
                return failed (DownloadReason::timedOut);
            if (listing.tooManyEntries)
                return failed (DownloadReason::entriesOver (limits.entries));
            if (listing.listed.outcome != Outcome::finished || listing.listed.exitCode != 0)
                return failed (mayBeCut || listing.entries > 0 ? DownloadReason::incomplete : DownloadReason::notAnArchive);
            if (listing.bytes > limits.unpackedBytes)
                return failed (DownloadReason::unpacksOver (limits.unpackedBytes));
            const auto needed = listing.diskBytes + limits.freeSpaceMargin;
            if (needed > instrumentsFolder.getBytesFreeOnVolume())
                return failed (DownloadReason::needsFreeSpace (needed));
            return {};
        }

        // "" when bsdtar unpacked the whole archive, else the result text with its reason.
        juce::String unpackFailure (const Platform::ChildProcessRunner::Result& unpacked, bool filledVolume)
        {
            if (filledVolume)
                return failed (DownloadReason::diskFull);
            if (unpacked.outcome == Outcome::stopped)
                return failed (DownloadReason::stopped);
            if (unpacked.outcome == Outcome::timedOut)
                return failed (DownloadReason::timedOut);
            if (unpacked.outcome != Outcome::finished || unpacked.exitCode != 0)
                return failed (DownloadReason::notUnpacked);
            return {};
        }

        bool isTaken (const juce::File& folder)
        {
            return folder.exists() || Platform::isSymbolicLink (folder);
        }

        juce::String markedAddress (const juce::File& packFolder)
        {
            juce::String address;
            ContentFiles::readTextFile (packFolder.getChildFile (installedMarker), 65536, address);
            return address;
        }

        // A download may replace the folder: it is missing, a download's, or from before downloads left
        // their marker and holds nothing but files this archive holds (an earlier download of it,
        // perhaps cut short). Anything else is the user's, links to samples elsewhere too.
        bool mayReplace (const juce::File& packFolder, const std::unordered_set<std::string>& archiveFiles)
        {
            if (! isTaken (packFolder))
                return true;
            if (! Platform::isPlainFolder (packFolder))
                return false;
            if (Platform::isRegularFile (packFolder.getChildFile (installedMarker)))
                return true;

            const auto found = Platform::FolderWalk (ContentFiles::maxWalkDepth, ContentFiles::maxWalkEntries)
                                   .walk (packFolder, "*", true);
            if (found.tooDeep || found.tooMany || found.others)
                return false;
            for (const auto& file : found.files)
            {
                const auto path = file.getRelativePathFrom (packFolder);
                if (path != kitImportedMarker && archiveFiles.count (path.toStdString()) == 0)
                    return false;
            }
            return true;
        }

        // What an unpacked pack must hold: an SFZ at a depth the library reads, unless it is a drum kit,
        // whose files are the kit import's to judge.
        juce::String contentFailure (const juce::File& staging, bool drumKit)
        {
            if (drumKit)
                return {};
            const auto found = Platform::FolderWalk (ContentFiles::maxWalkDepth, ContentFiles::maxWalkEntries)
                                   .walk (staging, "*.sfz", true);
            if (! found.files.isEmpty())
                return {};
            if (found.tooDeep)
                return failed (DownloadReason::nestedOver (ContentFiles::maxWalkDepth));
            return DownloadReason::withReason (noSfzFound, DownloadReason::nothingInside);
        }

        struct Install
        {
            juce::File instrumentsFolder;
            juce::String folderName, address;
            bool drumKit;
            bool mayBeCut; // the transfer ended with the connection
            const std::atomic<bool>* stopRequested;
            const Tools& tools;
            const Limits& limits;

            juce::String unpack (const juce::File& archive) const
            {
                const auto packFolder = instrumentsFolder.getChildFile (folderName);
                const auto listing = ArchiveListing::measure (tools.tar, archive, limits.entries, limits.unpackMs, stopRequested);
                auto refusal = listingFailure (listing, mayBeCut, instrumentsFolder, limits);
                if (refusal.isEmpty() && TarArchiveEnd::isMissing (archive))
                    refusal = failed (DownloadReason::incomplete);
                if (refusal.isEmpty() && ! mayReplace (packFolder, listing.files))
                    refusal = failed (DownloadReason::folderTaken (folderName));
                if (refusal.isNotEmpty())
                {
                    archive.deleteFile();
                    return refusal;
                }

                const auto staging = stagingFolderFor (instrumentsFolder, folderName);
                staging.createDirectory();
                // An archive whose content outgrows its listing is stopped before it eats the margin.
                Platform::ChildProcessRunner::Watch watch;
                watch.overLimit = [&] { return staging.getBytesFreeOnVolume() < limits.freeSpaceMargin / 2; };
                const auto unpacked = Platform::ChildProcessRunner::run (makeTarArguments (tools.tar, archive, staging),
                                                                         limits.unpackMs, stopRequested, watch);
                // Measured before the archive goes, which frees its space again.
                const auto filledVolume = unpacked.outcome == Outcome::overLimit
                    || (unpacked.outcome == Outcome::finished && unpacked.exitCode != 0 && isVolumeFull (staging));
                archive.deleteFile();

                auto failure = unpackFailure (unpacked, filledVolume);
                if (failure.isEmpty())
                {
                    removeSpecialEntries (staging);
                    // Only a whole install and a finished import mark a pack, never the archive's own content.
                    staging.getChildFile (installedMarker).deleteRecursively();
                    staging.getChildFile (kitImportedMarker).deleteRecursively();
                    failure = contentFailure (staging, drumKit);
                }
                if (failure.isEmpty() && Platform::writeWholeFile (staging.getChildFile (installedMarker), address).failed())
                    failure = failed (DownloadReason::diskFull);
                // The user may have made or filled the folder while the pack unpacked.
                if (failure.isEmpty() && ! mayReplace (packFolder, listing.files))
                    failure = failed (DownloadReason::folderTaken (folderName));
                if (failure.isEmpty() && ! Platform::moveFolderInto (staging, packFolder))
                    failure = failed (DownloadReason::notMoved);
                // After the move this is the earlier pack folder, if there was one.
                staging.deleteRecursively();
                return failure;
            }
        };
    }

    juce::StringArray makeCurlArguments (const juce::File& curl, const juce::File& archive, const juce::String& address,
                                         juce::int64 archiveBytes)
    {
        // "--" keeps an address starting with "-" from being read as an option; --globoff keeps
        // "[1-3]" from fetching three addresses; only web protocols, and a secure address is never
        // redirected to plain http. Retries end well inside the download's own limit, also when a
        // server asks for a wait of an hour (curl then gives up at once with the server's status).
        // The headers go to a file of their own: a failure names the server's status from it.
        // --max-filesize refuses an announced length over the limit; a stream without one is
        // watched while it is written.
        const auto redirects = address.startsWithIgnoreCase ("https://") ? "=https" : "=http,https";
        return { curl.getFullPathName(), "-fsSL", "--retry", "2", "--retry-max-time", juce::String (maxRetrySeconds),
                 "--proto", "=http,https", "--proto-redir", redirects, "--globoff",
                 "--max-filesize", juce::String (archiveBytes),
                 "--dump-header", headerFileFor (archive).getFullPathName(),
                 "-o", archive.getFullPathName(), "--", address };
    }

    juce::StringArray makeTarArguments (const juce::File& tar, const juce::File& archive, const juce::File& packFolder)
    {
        return { tar.getFullPathName(), "-xf", archive.getFullPathName(), "-C", packFolder.getFullPathName() };
    }

    bool isPlainFolderName (const juce::String& folderName)
    {
        for (const auto& suffix : ownSuffixes)
            if (folderName.endsWithIgnoreCase (suffix))
                return false;
        return folderName.isNotEmpty() && ! folderName.startsWithChar ('.')
            && ! folderName.containsAnyOf ("/\\") && ! folderName.containsChar (0);
    }

    bool isPackInstalled (const juce::File& instrumentsFolder, const juce::String& folderName)
    {
        if (! isPlainFolderName (folderName))
            return false;
        const auto packFolder = instrumentsFolder.getChildFile (folderName);
        return Platform::isPlainFolder (packFolder) && Platform::isRegularFile (packFolder.getChildFile (installedMarker))
            && (Platform::isRegularFile (packFolder.getChildFile (kitImportedMarker))
                || ! ContentFiles::findFiles (packFolder, "*.sfz", true).isEmpty());
    }

    juce::String freeFolderName (const juce::File& instrumentsFolder, const juce::String& name, const juce::String& address)
    {
        constexpr int maxVariants = 1000;
        for (int variant = 1; variant <= maxVariants; ++variant)
        {
            const auto candidate = variant == 1 ? name : name + " (" + juce::String (variant) + ")";
            const auto folder = instrumentsFolder.getChildFile (candidate);
            if (! isTaken (folder) || markedAddress (folder) == address)
                return candidate;
        }
        return name;
    }

    juce::Result markKitImported (const juce::File& instrumentsFolder, const juce::String& folderName)
    {
        if (! isPlainFolderName (folderName) || ! Platform::isPlainFolder (instrumentsFolder.getChildFile (folderName)))
            return juce::Result::fail ("no pack folder " + folderName);
        return Platform::writeWholeFile (instrumentsFolder.getChildFile (folderName).getChildFile (kitImportedMarker), juce::String());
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
            return claim.isBusy() ? alreadyDownloading : writeFailure (PackFolderClaim::lockFileFor (instrumentsFolder, folderName));
        // Another process may have finished this pack while this one looked.
        if (isPackInstalled (instrumentsFolder, folderName))
            return {};
        // What a process that died mid-unpack left.
        stagingFolderFor (instrumentsFolder, folderName).deleteRecursively();

        const auto archive = instrumentsFolder.getChildFile (folderName + ".pkg");
        const auto headerFile = headerFileFor (archive);
        for (const auto& own : { archive, headerFile })
            if (! own.deleteFile())
                return writeFailure (own);

        Platform::ChildProcessRunner::Watch watch;
        watch.overLimit = [&] { return archive.getSize() > limits.archiveBytes; };
        const auto fetched = Platform::ChildProcessRunner::run (makeCurlArguments (tools.curl, archive, address, limits.archiveBytes),
                                                                limits.downloadMs, stopRequested, watch);
        const auto httpStatus = DownloadReason::lastHttpStatus (headerFile);
        const auto mayBeCut = DownloadReason::lastResponseEndedWithTheConnection (headerFile);
        headerFile.deleteFile();
        if (fetched.outcome == Outcome::failedToStart)
            return couldNotStart;

        if (const auto failure = fetchFailure (fetched, httpStatus, archive, limits); failure.isNotEmpty())
        {
            archive.deleteFile();
            return failure;
        }

        return Install { instrumentsFolder, folderName, address, drumKit, mayBeCut, stopRequested, tools, limits }.unpack (archive);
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
