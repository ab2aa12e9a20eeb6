#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <sys/types.h>

namespace Platform
{
    // The one way a file in the data folder is written: the bytes go to a hidden temporary file with a
    // short name in the target's folder (".<random>.tmp", so it is never taken for a preset and never
    // nears the file-name limit), every byte is checked, the file is flushed to disk and then renamed over
    // the target. Whatever fails, the temporary file is removed and the target keeps its old bytes; the
    // result then names the reason ("the disk is full", "the file is read-only", or the system's own). A
    // target the user made read-only (no write bit) is never replaced. permissions applies to a new file
    // (less the umask).
    juce::Result writeWholeFile (const juce::File& target, const void* data, size_t size, mode_t permissions = 0644);
    juce::Result writeWholeFile (const juce::File& target, const juce::String& text, mode_t permissions = 0644);

    // Removes the temporary files that writers killed mid-way left in the folder; those of writes
    // still running, in this process or another, stay.
    void removeAbandonedTemporaryFiles (const juce::File& folder);

    // Whether the file exists without a write bit: the user made it read-only.
    bool isWriteProtected (const juce::File& file);

    // Renames a file within one file system, replacing whatever the destination held in one step; the
    // failure names the system's reason.
    juce::Result moveFile (const juce::File& source, const juce::File& destination);

    // Tests stand in for the system's write(2) to cut a write short without filling a disk; an empty
    // function restores the system's.
    using WriteCall = std::function<ssize_t (int descriptor, const void* data, size_t size)>;
    void setWriteCallForTests (WriteCall call);
}
