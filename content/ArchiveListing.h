#pragma once

#include "platform/ChildProcessRunner.h"

// How much room an archive needs once unpacked, from bsdtar's listing of it, before anything is
// written: a few kilobytes of archive may hold gigabytes of zeros. The listing comes in mtree form,
// where names are escaped and each entry's size is a keyword, so no name can pass for a size.
namespace ArchiveListing
{
    // What an entry takes on disk at least: a file's size is counted in whole blocks, and even an
    // empty file or a folder takes one.
    static constexpr juce::int64 blockBytes = 4096;

    struct Size
    {
        Platform::ChildProcessRunner::Result listed;
        juce::int64 bytes = 0;     // the entries' sizes
        juce::int64 diskBytes = 0; // the same in whole blocks, one at least per entry
    };

    // Lists the archive into listingFile (deleted afterwards). A damaged archive counts what bsdtar
    // could list before it stopped.
    Size measure (const juce::File& tar, const juce::File& archive, const juce::File& listingFile, int timeoutMs,
                  const std::atomic<bool>* stopRequested);

    // The sizes of an mtree listing's entries.
    Size sizeOfListing (const juce::File& listingFile);
}
