#pragma once

#include "content/ContentFiles.h"

#include <juce_core/juce_core.h>

#include <atomic>

// Fetches an instrument pack's archive with curl and unpacks it with bsdtar into its own folder under
// the Instruments folder. Only files are touched: turning the pack into presets happens afterwards on
// the message thread.
namespace PackDownload
{
    struct Tools
    {
        juce::File curl { "/usr/bin/curl" };
        juce::File tar { "/usr/bin/bsdtar" };
    };

    // The largest catalogue pack is about 1.5 GB packed and 2 GB unpacked: these leave room for
    // bigger real packs and stop an endless stream or an archive of zeros long before the disk fills.
    static constexpr juce::int64 maxArchiveBytes = (juce::int64) 4 << 30;
    static constexpr juce::int64 maxUnpackedBytes = (juce::int64) 8 << 30;
    // Left free on the data folder's volume after unpacking, for the presets and everything else.
    static constexpr juce::int64 freeSpaceMarginBytes = (juce::int64) 256 << 20;

    // Folders nested deeper than any real pack: an archive that nests deeper is refused from its listing,
    // so whatever the download walks afterwards has a bounded depth.
    static constexpr int maxUnpackDepth = 64;

    struct Limits
    {
        // A transfer that keeps delivering runs to its end; one that delivers less than this rate for
        // this stretch ends (curl's --speed-limit and --speed-time), as does a connection that takes
        // as long to open. curl's retries stay within twice the stretch.
        int stallSeconds = 60;
        int stallBytesPerSecond = 1024;
        int unpackMs = 600000;
        juce::int64 minimumArchiveBytes = 2048;
        juce::int64 archiveBytes = maxArchiveBytes;
        juce::int64 unpackedBytes = maxUnpackedBytes;
        // Kept free while unpacking, half of it while downloading.
        juce::int64 freeSpaceMargin = freeSpaceMarginBytes;
        // No more entries than the library's walks ever read.
        int entries = ContentFiles::maxWalkEntries;
    };

    // The result texts a download reports; success is the empty text.
    inline const juce::String toolsMissing = "Needs curl and bsdtar (curl/tar not found).";
    inline const juce::String couldNotStart = "Could not start download.";
    inline const juce::String downloadFailed = "Download failed.";
    inline const juce::String noSfzFound = "No SFZ found in the downloaded pack.";
    inline const juce::String badAddress = "bad URL";
    inline const juce::String alreadyDownloading = "This pack is already downloading.";

    juce::StringArray makeCurlArguments (const juce::File& curl, const juce::File& archive, const juce::String& address,
                                         const Limits& limits = {});
    // bsdtar unpacks as an ordinary user would, also when the instrument runs as root: no owners from
    // the archive, no set-id or sticky bits, modes masked by the umask.
    juce::StringArray makeTarArguments (const juce::File& tar, const juce::File& archive, const juce::File& packFolder);

    // A whole install leaves this file in its pack folder, holding the pack's address: only a folder
    // holding it is a download's, to be replaced by a later download of the same name.
    inline const juce::String installedMarker = ".pack-installed";
    // A drum kit holds no SFZ: after its import this file in the pack folder says it is installed.
    inline const juce::String kitImportedMarker = ".kit-imported";

    // The endings of the names a download writes beside its pack folder (archive, headers, lock,
    // staging) and of its markers: no pack folder's name ends in one.
    inline const juce::StringArray ownSuffixes { ".pkg", ".headers", ".lock", ".unpacking",
                                                  installedMarker, kitImportedMarker };

    // A pack folder is one plain name directly inside the Instruments folder: never empty, hidden
    // (the downloads' own files beside the packs are), ending in one of the suffixes above, holding a
    // separator, which would put the pack (and its clean-up) elsewhere, or longer than
    // PackDownloadFiles::maxFolderNameBytes.
    bool isPlainFolderName (const juce::String& folderName);

    // The pack folder is a whole download's (its marker) and holds an SFZ file at any depth, or is a
    // drum kit whose import finished.
    bool isPackInstalled (const juce::File& instrumentsFolder, const juce::String& folderName);

    // Records that the kit in the pack folder became a preset; until then the pack counts as not installed.
    juce::Result markKitImported (const juce::File& instrumentsFolder, const juce::String& folderName);

    // The name itself when no folder of that name exists or a download of this address made it, else
    // the first free "name (2)", "name (3)"... : a pack never lands in another pack's or the user's folder.
    // The name is first cut to the bytes a pack folder may take, with room for the variant's number.
    juce::String freeFolderName (const juce::File& instrumentsFolder, const juce::String& name, const juce::String& address);

    // Blocks until both tools have finished, timed out or been stopped; returns "" on success, else
    // one of the texts above, a failed download or an empty pack with its reason after it
    // ("Download failed. (server said 404)"). The pack is unpacked into a new hidden folder beside its
    // pack folder that nothing else reads, and moved into place whole only when curl and bsdtar both
    // succeeded and no stop came; every failure leaves nothing of it, and an earlier download's pack
    // folder stays until the new one stands. A folder without the install marker is replaced only when
    // each of its files is the archive's, byte for byte; any other is never changed. What killed
    // downloads left beside their pack folders goes first; when it cannot, the download fails saying so.
    juce::String downloadPack (const juce::File& instrumentsFolder, const juce::String& address,
                               const juce::String& folderName, bool drumKit,
                               const std::atomic<bool>* stopRequested = nullptr,
                               const Tools& tools = {}, const Limits& limits = {});
}
