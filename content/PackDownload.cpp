#include "content/PackDownload.h"

#include "content/ArchiveListing.h"
#include "content/ContentFiles.h"
#include "content/DownloadReason.h"
#include "content/PackDownloadFiles.h"
#include "content/PackFolderClaim.h"
#include "content/TarArchiveEnd.h"
#include "platform/ChildProcessRunner.h"
#include "platform/FileKind.h"
#include "platform/FolderExchange.h"
#include "platform/FolderWalk.h"
#include "platform/RegularFileRead.h"
#include "platform/TreeRemoval.h"
#include "platform/VolumeSpace.h"
#include "platform/WholeFileWrite.h"

#include <sys/stat.h>

namespace PackDownload
{
    namespace
    {
        using Outcome = Platform::ChildProcessRunner::Outcome;

        // curl's exit code when the server announced more than --max-filesize.
        constexpr int curlFileTooLargeExit = 63;
        // A write that failed for want of space leaves less than this free.
        constexpr juce::int64 fullVolumeBytes = 1 << 20;

        juce::String failed (const juce::String& reason)
        {
            return DownloadReason::withReason (downloadFailed, reason);
        }

        bool isVolumeFull (const juce::File& folder)
        {
            return folder.getBytesFreeOnVolume() < fullVolumeBytes || Platform::isOutOfInodes (folder);
        }

        // The archive arrives only while the volume keeps half the margin the unpack keeps, so that
        // other writes of the instrument do not fail meanwhile.
        bool isBelowFetchMargin (const juce::File& instrumentsFolder, const Limits& limits)
        {
            return instrumentsFolder.getBytesFreeOnVolume() < limits.freeSpaceMargin / 2;
        }

        // Why a file the download writes beside the pack folder could not be made.
        juce::String writeFailure (const juce::File& file)
        {
            return failed (isVolumeFull (file.getParentDirectory()) ? DownloadReason::diskFull : DownloadReason::cannotWrite (file));
        }

        // "" when curl fetched something that may be an archive, else the result text with its reason.
        juce::String fetchFailure (const Platform::ChildProcessRunner::Result& fetched, int httpStatus, bool belowMargin,
                                   const juce::File& archive, const Limits& limits)
        {
            if (fetched.outcome == Outcome::stopped)
                return failed (DownloadReason::stopped);
            if (belowMargin)
                return failed (DownloadReason::diskFull);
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
            if (listing.depth > maxUnpackDepth)
                return failed (DownloadReason::nestedOver (maxUnpackDepth));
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
        // perhaps cut short), as isArchives judges each by its path below the folder. Anything else is
        // the user's, links to samples elsewhere too.
        bool mayReplace (const juce::File& packFolder, const std::function<bool (const juce::String&, const juce::File&)>& isArchives)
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
                if (path != kitImportedMarker && ! isArchives (path, file))
                    return false;
            }
            return true;
        }

        // Before unpacking, from the listing: the folder holds no file of a name the archive lacks.
        bool mayReplaceByNames (const juce::File& packFolder, const ArchiveListing::Size& listing)
        {
            return mayReplace (packFolder, [&] (const juce::String& path, const juce::File&)
                               { return listing.files.count (path.toStdString()) > 0; });
        }

        // Once unpacked: every file of the folder is the unpacked one of its path, byte for byte, so
        // that nothing the user edited or added is lost.
        bool mayReplaceByContent (const juce::File& packFolder, const juce::File& staging)
        {
            return mayReplace (packFolder, [&] (const juce::String& path, const juce::File& file)
                               { return Platform::haveSameBytes (file, staging.getChildFile (path)); });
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
                if (refusal.isEmpty() && ! mayReplaceByNames (packFolder, listing))
                    refusal = failed (DownloadReason::folderTaken (folderName));
                const auto staging = refusal.isEmpty() ? PackDownloadFiles::makeStagingFolder (instrumentsFolder, folderName) : juce::File();
                if (refusal.isEmpty() && staging == juce::File())
                    refusal = failed (isVolumeFull (instrumentsFolder) ? DownloadReason::diskFull : DownloadReason::cannotWrite (instrumentsFolder));
                if (refusal.isNotEmpty())
                {
                    archive.deleteFile();
                    return refusal;
                }

                auto failure = unpackInto (staging, archive);
                if (failure.isEmpty())
                    failure = prepare (staging);
                // The user may have made, filled or edited the folder while the pack unpacked.
                if (failure.isEmpty() && ! mayReplaceByContent (packFolder, staging))
                    failure = failed (DownloadReason::folderTaken (folderName));
                if (failure.isEmpty() && ! Platform::moveFolderInto (staging, packFolder))
                    failure = failed (DownloadReason::notMoved);
                // After the move this is the earlier pack folder, if there was one; what cannot go now
                // goes at the next claim.
                Platform::removeTree (staging);
                return failure;
            }

            // Runs bsdtar into the staging folder and deletes the archive; "" when every file unpacked.
            juce::String unpackInto (const juce::File& staging, const juce::File& archive) const
            {
                // An archive whose content outgrows its listing is stopped before it eats the margin.
                Platform::ChildProcessRunner::Watch watch;
                watch.overLimit = [&] { return staging.getBytesFreeOnVolume() < limits.freeSpaceMargin / 2; };
                const auto unpacked = Platform::ChildProcessRunner::run (makeTarArguments (tools.tar, archive, staging),
                                                                         limits.unpackMs, stopRequested, watch);
                // Measured before the archive goes, which frees its space again.
                const auto filledVolume = unpacked.outcome == Outcome::overLimit
                    || (unpacked.outcome == Outcome::finished && unpacked.exitCode != 0 && isVolumeFull (staging));
                archive.deleteFile();
                return unpackFailure (unpacked, filledVolume);
            }

            // Makes the unpacked files a pack: nothing but files and folders, no marker of the archive's
            // own, the content the pack needs, and the install marker; "" when all of it holds.
            juce::String prepare (const juce::File& staging) const
            {
                // The archive's own entry for its top may have made the folder read-only; the markers
                // and the kit import write there.
                struct stat top {};
                if (::stat (staging.getFullPathName().toRawUTF8(), &top) != 0
                    || ::chmod (staging.getFullPathName().toRawUTF8(), (top.st_mode & 07777) | S_IRWXU) != 0)
                    return failed (DownloadReason::permissionsNotSet (errno));
                if (! Platform::removeSpecialEntries (staging, maxUnpackDepth))
                    return failed (DownloadReason::specialEntriesLeft);
                // Only a whole install and a finished import mark a pack, never the archive's own content.
                for (const auto& marker : { installedMarker, kitImportedMarker })
                    if (! Platform::removeTree (staging.getChildFile (marker)))
                        return failed (DownloadReason::cannotRemove (staging.getChildFile (marker)));
                if (const auto missing = contentFailure (staging, drumKit); missing.isNotEmpty())
                    return missing;
                if (const auto marker = staging.getChildFile (installedMarker); Platform::writeWholeFile (marker, address).failed())
                    return writeFailure (marker);
                return {};
            }
        };

        // Fetches the archive and unpacks it, for a caller that holds the pack folder's claim.
        juce::String claimedDownload (const juce::File& instrumentsFolder, const juce::String& address, const juce::String& folderName,
                                      bool drumKit, const std::atomic<bool>* stopRequested, const Tools& tools, const Limits& limits)
        {
            // Another process may have finished this pack while this one looked.
            if (isPackInstalled (instrumentsFolder, folderName))
                return {};
            // What processes that died mid-download left, of this pack and of any other no download holds.
            PackDownloadFiles::removeAbandoned (instrumentsFolder);
            if (const auto left = PackDownloadFiles::removeStagingFolders (instrumentsFolder, folderName); left != juce::File())
                return failed (DownloadReason::cannotRemove (left));

            const auto archive = PackDownloadFiles::archiveFor (instrumentsFolder, folderName);
            const auto headerFile = PackDownloadFiles::headerFileFor (archive);
            for (const auto& own : { archive, headerFile })
                if (! own.deleteFile())
                    return writeFailure (own);
            // A volume with room to spare is not full: the pack needs more than it has.
            if (isBelowFetchMargin (instrumentsFolder, limits))
                return failed (isVolumeFull (instrumentsFolder) ? DownloadReason::diskFull
                                                                 : DownloadReason::needsFreeSpace (limits.freeSpaceMargin));

            auto tooLarge = false, belowMargin = false;
            Platform::ChildProcessRunner::Watch watch;
            watch.overLimit = [&]
            {
                tooLarge = archive.getSize() > limits.archiveBytes;
                belowMargin = isBelowFetchMargin (instrumentsFolder, limits);
                return tooLarge || belowMargin;
            };
            const auto fetched = Platform::ChildProcessRunner::run (makeCurlArguments (tools.curl, archive, address, limits),
                                                                    Platform::ChildProcessRunner::noTimeLimit, stopRequested, watch);
            const auto httpStatus = DownloadReason::lastHttpStatus (headerFile);
            const auto mayBeCut = DownloadReason::lastResponseEndedWithTheConnection (headerFile);
            headerFile.deleteFile();
            if (fetched.outcome == Outcome::failedToStart)
                return couldNotStart;

            if (const auto failure = fetchFailure (fetched, httpStatus, belowMargin && ! tooLarge, archive, limits); failure.isNotEmpty())
            {
                archive.deleteFile();
                return failure;
            }

            return Install { instrumentsFolder, folderName, address, drumKit, mayBeCut, stopRequested, tools, limits }.unpack (archive);
        }
    }

    juce::StringArray makeCurlArguments (const juce::File& curl, const juce::File& archive, const juce::String& address,
                                         const Limits& limits)
    {
        // "--" keeps an address starting with "-" from being read as an option; --globoff keeps
        // "[1-3]" from fetching three addresses; only web protocols, and a secure address is never
        // redirected to plain http. A transfer has no time limit while it keeps delivering: one that
        // stalls ends by the rate limit, and retries end within twice its stretch, also when a server
        // asks for a wait of an hour (curl then gives up at once with the server's status).
        // The headers go to a file of their own: a failure names the server's status from it.
        // --max-filesize refuses an announced length over the limit; a stream without one is
        // watched while it is written.
        const auto redirects = address.startsWithIgnoreCase ("https://") ? "=https" : "=http,https";
        const juce::String stallSeconds (limits.stallSeconds);
        return { curl.getFullPathName(), "-fsSL", "--retry", "2", "--retry-max-time", juce::String (2 * limits.stallSeconds),
                 "--connect-timeout", stallSeconds, "--speed-limit", juce::String (limits.stallBytesPerSecond),
                 "--speed-time", stallSeconds,
                 "--proto", "=http,https", "--proto-redir", redirects, "--globoff",
                 "--max-filesize", juce::String (limits.archiveBytes),
                 "--dump-header", PackDownloadFiles::headerFileFor (archive).getFullPathName(),
                 "-o", archive.getFullPathName(), "--", address };
    }

    juce::StringArray makeTarArguments (const juce::File& tar, const juce::File& archive, const juce::File& packFolder)
    {
        return { tar.getFullPathName(), "-xf", archive.getFullPathName(), "--no-same-owner", "--no-same-permissions",
                 "-C", packFolder.getFullPathName() };
    }

    bool isPlainFolderName (const juce::String& folderName)
    {
        for (const auto& suffix : ownSuffixes)
            if (folderName.endsWithIgnoreCase (suffix))
                return false;
        return folderName.isNotEmpty() && ! folderName.startsWithChar ('.')
            && ! folderName.containsAnyOf ("/\\") && ! folderName.containsChar (0)
            && (int) folderName.getNumBytesAsUTF8() <= PackDownloadFiles::maxFolderNameBytes;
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
        const auto variantBytes = (int) juce::String (" (" + juce::String (maxVariants) + ")").getNumBytesAsUTF8();
        const auto bounded = PackDownloadFiles::cutToBytes (name, PackDownloadFiles::maxFolderNameBytes - variantBytes).trimEnd();
        for (int variant = 1; variant <= maxVariants; ++variant)
        {
            const auto candidate = variant == 1 ? bounded : bounded + " (" + juce::String (variant) + ")";
            const auto folder = instrumentsFolder.getChildFile (candidate);
            if (! isTaken (folder) || markedAddress (folder) == address)
                return candidate;
        }
        return bounded;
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
        PackFolderClaim claim (instrumentsFolder, folderName);
        if (! claim.isHeld())
            return claim.isBusy() ? alreadyDownloading : writeFailure (PackFolderClaim::lockFileFor (instrumentsFolder, folderName));
        const auto result = claimedDownload (instrumentsFolder, address, folderName, drumKit, stopRequested, tools, limits);
        if (PackDownloadFiles::removeLeftovers (instrumentsFolder, folderName))
            claim.removeLockFileOnRelease();
        return result;
    }
}
