/*
 * Saves an image as a PNG under a fixed name. It encodes in memory, writes a unique temporary file
 * beside the target, then renames that over the target. Every failure returns a default File, and
 * a temporary file already made is removed.
 */
#include "support/Snapshot.h"

#include <cstdio>
#include <stdlib.h>
#include <unistd.h>

namespace testing_support
{
    namespace
    {
        juce::File snapshotFolder()
        {
            const auto named = juce::SystemStats::getEnvironmentVariable ("AMBREL_TEST_TMP", {});
            // An empty or unset AMBREL_TEST_TMP falls back to the system's temporary folder.
            return named.isNotEmpty() ? juce::File (named) : juce::File::getSpecialLocation (juce::File::tempDirectory);
        }

        bool writeAll (int descriptor, const juce::MemoryBlock& bytes)
        {
            const auto* data = static_cast<const char*> (bytes.getData());
            size_t written = 0;
            // write may store fewer bytes than asked, so the loop resumes where it stopped; an
            // error or a zero count ends it with false.
            while (written < bytes.getSize())
            {
                const auto count = ::write (descriptor, data + written, bytes.getSize() - written);
                if (count <= 0)
                    return false;
                written += (size_t) count;
            }
            return true;
        }
    }

    juce::File saveSnapshot (const juce::Image& image, const juce::String& fileName)
    {
        juce::MemoryOutputStream png;
        // Encoding first means a failed encode leaves no file behind.
        if (! juce::PNGImageFormat().writeImageToStream (image, png))
            return {};

        const auto folder = snapshotFolder();
        if (! folder.createDirectory())
            return {};
        const auto target = folder.getChildFile (fileName);
        // mkstemp replaces the six X characters in place with a unique suffix, so the buffer must
        // be writable and end in them.
        auto pattern = (target.getFullPathName() + ".XXXXXX").toStdString();
        const auto descriptor = ::mkstemp (pattern.data());
        if (descriptor < 0)
            return {};
        const auto written = writeAll (descriptor, png.getMemoryBlock());
        const auto closed = ::close (descriptor) == 0;
        // A rename within one folder replaces the target in one step, so a reader sees either the
        // old picture or the whole new one.
        if (! written || ! closed || std::rename (pattern.c_str(), target.getFullPathName().toRawUTF8()) != 0)
        {
            std::remove (pattern.c_str());
            return {};
        }
        return target;
    }
}
