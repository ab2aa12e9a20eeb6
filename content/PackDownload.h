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

    struct Limits
    {
        int downloadMs = 900000;
        int unpackMs = 600000;
        juce::int64 minimumArchiveBytes = 2048;
        juce::int64 archiveBytes = maxArchiveBytes;
        juce::int64 unpackedBytes = maxUnpackedBytes;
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
                                         juce::int64 archiveBytes = maxArchiveBytes);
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
    // (the downloads' own files beside the packs are), ending in one of the suffixes above, or holding a
    // separator, which would put the pack (and its clean-up) elsewhere.
    bool isPlainFolderName (const juce::String& folderName);

    // The pack folder is a whole download's (its marker) and holds an SFZ file at any depth, or is a
    // drum kit whose import finished.
    bool isPackInstalled (const juce::File& instrumentsFolder, const juce::String& folderName);

    // Records that the kit in the pack folder became a preset; until then the pack counts as not installed.
    juce::Result markKitImported (const juce::File& instrumentsFolder, const juce::String& folderName);

    // The name itself when no folder of that name exists or a download of this address made it, else
    // the first free "name (2)", "name (3)"... : a pack never lands in another pack's or the user's folder.
    juce::String freeFolderName (const juce::File& instrumentsFolder, const juce::String& name, const juce::String& address);

    // Blocks until both tools have finished, timed out or been stopped; returns "" on success, else
    // one of the texts above, a failed download or an empty pack with its reason after it
    // ("Download failed. (server said 404)"). The pack is unpacked into a hidden folder beside its pack
    // folder that nothing else reads, and moved into place whole only when curl and bsdtar both
    // succeeded and no stop came; every failure leaves nothing of it, and an earlier download's pack
    // folder stays until the new one stands. A folder that no download made is never changed.
    juce::String downloadPack (const juce::File& instrumentsFolder, const juce::String& address,
                               const juce::String& folderName, bool drumKit,
                               const std::atomic<bool>* stopRequested = nullptr,
                               const Tools& tools = {}, const Limits& limits = {});

    // Removes everything below the folder that is neither a regular file nor a real folder (links,
    // FIFOs, devices), so nothing that reads a pack later can be led outside it or blocked.
    void removeSpecialEntries (const juce::File& folder);
}
