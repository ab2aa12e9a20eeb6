#pragma once

#include <juce_core/juce_core.h>

// Why a pack download failed, in words a user can act on. The words come from the tools' exit codes
// and the server's status line, never from what the tools print.
namespace DownloadReason
{
    inline const juce::String timedOut = "timed out";
    inline const juce::String tooSmall = "too small to be an archive";
    inline const juce::String notAnArchive = "not an archive bsdtar can read";
    inline const juce::String nothingInside = "no SFZ or drum kit inside";
    inline const juce::String diskFull = "disk full";
    inline const juce::String stopped = "stopped";
    inline const juce::String incomplete = "the archive is incomplete";
    inline const juce::String notUnpacked = "bsdtar could not unpack every file";
    inline const juce::String notMoved = "could not move the pack into place";
    // The transfer had begun and then delivered less than the download's small rate for a stretch.
    inline const juce::String stoppedSending = "the server stopped sending";
    inline const juce::String specialEntriesLeft = "holds links or device files that could not be removed";

    // "more than 100000 files", "folders nested more than 16 deep".
    juce::String entriesOver (int limit);
    juce::String nestedOver (int depth);

    // The pack's folder name is taken by a folder that no download made.
    juce::String folderTaken (const juce::String& folderName);
    // A file the download writes beside the pack folder cannot be written, and the volume has room:
    // a folder of that name ("Instruments/.Pack.lock is in the way"), or a folder the user may not write.
    juce::String cannotWrite (const juce::File& file);
    // What an earlier download left cannot be removed ("cannot remove Instruments/.Pack.unpacking").
    juce::String cannotRemove (const juce::File& file);
    // The unpacked pack's folder could not be made writable for its owner, with the system's reason
    // ("could not set the permissions of the unpacked pack: the file system does not allow this").
    juce::String permissionsNotSet (int error);

    // Sizes in words: "archive over 4.0 GB", "unpacks to over 8.0 GB", "needs 2.1 GB free on disk".
    juce::String archiveOver (juce::int64 limitBytes);
    juce::String unpacksOver (juce::int64 limitBytes);
    juce::String needsFreeSpace (juce::int64 bytes);

    // curl's exit code (with --fail) in words; an HTTP error names the server's status when known
    // (0: not known). curl's time-out after the server answered is the stall rule's: it stopped sending.
    juce::String forCurlExit (int exitCode, int httpStatus);

    // The status of the last response in a header file that curl wrote (--dump-header): after
    // redirects, the one that ended the transfer. 0 when there is none.
    int lastHttpStatus (const juce::File& headerFile);

    // True when the last response in such a file was HTTP/1 with neither a length nor chunks: its body
    // ended where the server closed the connection, so curl cannot know whether all of it came.
    bool lastResponseEndedWithTheConnection (const juce::File& headerFile);

    // The result text with the reason after it: "Download failed. (server said 404)".
    juce::String withReason (const juce::String& resultText, const juce::String& reason);
}
