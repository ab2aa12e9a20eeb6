/*
 * Writes large or deep pack folders quickly for tests, using raw POSIX calls for each file instead
 * of stream objects, and removes them again with rm.
 */
#include "support/PackFixtures.h"

#include "support/SampleFixtures.h"
#include "support/Signals.h"

#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testing_support
{
    namespace
    {
        void writeRaw (const juce::File& file, const char* text)
        {
            // Files are created with mode 0644 and truncated. When the open fails, the file is
            // skipped without a report.
            const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0)
                return;
            const auto length = std::strlen (text);
            // An empty text makes an empty file without any write call.
            if (length > 0)
                (void) ::write (fd, text, length);
            ::close (fd);
        }
    }

    void writeManyInstrumentsPack (const juce::File& pack, int count, int folders)
    {
        pack.createDirectory();
        // This is the one sample that every SFZ refers to, at the pack's root. Each SFZ names it
        // as ../piano.wav from inside its folder.
        writeWav (pack.getChildFile ("piano.wav"), makeSine (261.63, 44100.0, 441), 44100.0);
        for (int i = 0; i < count; ++i)
        {
            // Instruments go round-robin over the folders. For example, with folders 3, instrument
            // 4 goes to d001 as Piano Stereo Sustain 000004.sfz.
            const auto folder = pack.getChildFile ("d" + juce::String (i % folders).paddedLeft ('0', 3));
            // Each folder is made on its first use, which is i < folders. With count below
            // folders, only count of them exist.
            if (i < folders)
                folder.createDirectory();
            writeRaw (folder.getChildFile ("Piano Stereo Sustain " + juce::String (i).paddedLeft ('0', 6) + ".sfz"),
                      "<region> sample=../piano.wav\n");
        }
    }

    // Files fill the folders one after another. The pack folder itself must already exist, since
    // only its subfolders are made here.
    void writeEmptyFiles (const juce::File& pack, int count, int perFolder)
    {
        for (int i = 0; i < count; ++i)
        {
            // For example, with perFolder 100, file 250 is f2/50, and f2 was made at file 200.
            const auto folder = pack.getChildFile ("f" + juce::String (i / perFolder));
            if (i % perFolder == 0)
                folder.createDirectory();
            writeRaw (folder.getChildFile (juce::String (i % perFolder)), "");
        }
    }

    void writeNestedFolders (const juce::File& pack, int levels)
    {
        pack.createDirectory();
        // Each level is made and opened relative to the descriptor of the one above it. The name
        // handed to the system is therefore always just "d", however deep the tree goes.
        auto parent = ::open (pack.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);
        for (int level = 0; level < levels && parent >= 0; ++level)
        {
            ::mkdirat (parent, "d", 0755);
            // A failed open ends the loop through parent < 0. The old descriptor is closed either
            // way.
            const auto child = ::openat (parent, "d", O_RDONLY | O_DIRECTORY);
            ::close (parent);
            parent = child;
        }
        if (parent >= 0)
            ::close (parent);
    }

    void removeTree (const juce::File& folder)
    {
        juce::ChildProcess remove;
        // Waits up to two minutes. If rm cannot be started, the folder stays in place.
        if (remove.start (juce::StringArray { "/bin/rm", "-rf", folder.getFullPathName() }, 0))
            remove.waitForProcessToFinish (120000);
    }
}
