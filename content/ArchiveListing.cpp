#include "content/ArchiveListing.h"

namespace ArchiveListing
{
    namespace
    {
        // Beyond any real file; keeps a hostile size and the sums from overflowing.
        constexpr juce::int64 hugeBytes = (juce::int64) 1 << 60;

        juce::int64 inBlocks (juce::int64 bytes)
        {
            return juce::jmax ((juce::int64) 1, (bytes + blockBytes - 1) / blockBytes) * blockBytes;
        }

        // The value of "size=" in an entry line, after the entry's name; 0 for a folder or a link,
        // which have none.
        juce::int64 entrySize (const juce::String& line)
        {
            const auto words = juce::StringArray::fromTokens (line, " ", "");
            for (int i = 1; i < words.size(); ++i)
                if (words[i].startsWith ("size="))
                {
                    const auto digits = words[i].substring (5);
                    if (! digits.containsOnly ("0123456789"))
                        return 0;
                    return digits.length() > 18 ? hugeBytes : juce::jmin (hugeBytes, digits.getLargeIntValue());
                }
            return 0;
        }
    }

    Size sizeOfListing (const juce::File& listingFile)
    {
        Size size;
        juce::FileInputStream listing (listingFile);
        if (! listing.openedOk())
            return size;

        while (! listing.isExhausted())
        {
            const auto line = listing.readNextLine();
            // Comments and "/set" defaults; every other line is one entry.
            if (line.isEmpty() || line.startsWithChar ('#') || line.startsWith ("/set") || line.startsWith ("/unset"))
                continue;
            const auto bytes = entrySize (line);
            size.bytes = juce::jmin (hugeBytes, size.bytes + bytes);
            size.diskBytes = juce::jmin (hugeBytes, size.diskBytes + inBlocks (bytes));
        }
        return size;
    }

    Size measure (const juce::File& tar, const juce::File& archive, const juce::File& listingFile, int timeoutMs,
                  const std::atomic<bool>* stopRequested)
    {
        listingFile.deleteFile();
        const juce::StringArray arguments { tar.getFullPathName(), "-cf", "-", "--format", "mtree",
                                            "--options", "!all,type,size", "@" + archive.getFullPathName() };
        Platform::ChildProcessRunner::Watch watch;
        watch.standardOutput = listingFile;
        const auto listed = Platform::ChildProcessRunner::run (arguments, timeoutMs, stopRequested, watch);

        auto size = sizeOfListing (listingFile);
        size.listed = listed;
        listingFile.deleteFile();
        return size;
    }
}
