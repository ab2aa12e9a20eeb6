#pragma once

#include "platform/ChildProcessRunner.h"

#include <string>
#include <unordered_set>

// What an archive holds, from bsdtar's listing of it, before anything is written: a few kilobytes of
// archive may hold gigabytes of zeros or hundreds of thousands of empty files, and a damaged or cut
// archive fails its listing. The listing is bsdtar's verbose table ("-tv", owners as numbers), read
// line by line as bsdtar writes it: one line per entry (names are escaped), the size in the fifth
// column, before the name, so no name can pass for a size, and nothing of it grows with the archive
// but the set of names, which stops at the entry bound.
namespace ArchiveListing
{
    // What an entry takes on disk at least: a file's size is counted in whole blocks, and even an
    // empty file or a folder takes one.
    static constexpr juce::int64 blockBytes = 4096;

    struct Size
    {
        Platform::ChildProcessRunner::Result listed;
        int entries = 0;
        bool tooManyEntries = false; // the listing was stopped past the entry bound
        juce::int64 bytes = 0;       // the entries' sizes
        juce::int64 diskBytes = 0;   // the same in whole blocks, one at least per entry
        int depth = 0;               // the most path elements of any entry ("a/b/c" has 3; a link's target counts too)
        // The regular files' paths as bsdtar would write them below the folder ("Inner/Piano.sfz"), as
        // many as a bounded memory holds.
        std::unordered_set<std::string> files;
    };

    // Reads a verbose listing in pieces of any size; stops taking entries past maxEntries.
    class Reader
    {
    public:
        explicit Reader (int maxEntries);

        // False once the listing holds more than maxEntries entries.
        bool read (const char* bytes, size_t count);
        const Size& size() const noexcept { return result; }

    private:
        void endLine();

        int maxEntries;
        size_t keptNameBytes = 0;
        std::string line;
        Size result;
    };

    // Lists the archive, stopping bsdtar as soon as it lists more than maxEntries entries.
    Size measure (const juce::File& tar, const juce::File& archive, int maxEntries, int timeoutMs,
                  const std::atomic<bool>* stopRequested);
}
