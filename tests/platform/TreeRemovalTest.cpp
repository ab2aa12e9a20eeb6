#include "platform/FileKind.h"
#include "platform/TreeRemoval.h"
#include "support/PackFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
    // The folder nested levels deep below the start, reached through descriptors (the path may be
    // longer than the system takes at once); -1 when it is not there.
    int openDeepest (const juce::File& start, int levels)
    {
        auto folder = ::open (start.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);
        for (int level = 0; level < levels && folder >= 0; ++level)
        {
            const auto child = ::openat (folder, "d", O_RDONLY | O_DIRECTORY);
            ::close (folder);
            folder = child;
        }
        return folder;
    }

    void makeSocket (const juce::File& file)
    {
        const auto handle = ::socket (AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::snprintf (address.sun_path, sizeof (address.sun_path), "%s", file.getFullPathName().toRawUTF8());
        ::bind (handle, (sockaddr*) &address, sizeof (address));
        ::close (handle);
    }

    // Folders deeper than the path limit, read-only folders, a FIFO at the bottom and links out of the
    // tree: all of the tree goes, nothing a link leads to.
    TEST (TreeRemoval, RemovesATreeOfAnyDepthAndNothingItsLinksLeadTo)
    {
        const TempFolder root ("ambrel-tree");
        const auto tree = root.child ("tree");
        const auto outside = root.child ("outside/kept.txt");
        outside.create();
        constexpr int levels = 1500;
        testing_support::writeNestedFolders (tree, levels);
        const auto deepest = openDeepest (tree, levels);
        ASSERT_GE (deepest, 0);
        ::mkfifoat (deepest, "pipe", 0600);
        ::symlinkat (outside.getParentDirectory().getFullPathName().toRawUTF8(), deepest, "out");
        ::close (deepest);
        tree.getChildFile ("d/link").createSymbolicLink (outside, true);
        for (const auto* readOnly : { "d/d", "d" })
            ::chmod (tree.getChildFile (readOnly).getFullPathName().toRawUTF8(), 0555);

        EXPECT_TRUE (Platform::removeTree (tree));
        EXPECT_FALSE (tree.exists());
        EXPECT_TRUE (outside.existsAsFile());
        EXPECT_TRUE (Platform::removeTree (tree)) << "nothing there is nothing left";

        const auto link = root.child ("link");
        link.getParentDirectory().getChildFile ("outside").createSymbolicLink (link, true);
        EXPECT_TRUE (Platform::removeTree (link));
        EXPECT_TRUE (outside.existsAsFile());
    }

    // Links, FIFOs and sockets go, also from a read-only folder, which keeps its mode; files and folders
    // stay. A tree deeper than the bound is refused and left as it is below the bound.
    TEST (TreeRemoval, RemovesSpecialEntriesWithinTheirDepth)
    {
        const TempFolder root ("ambrel-specials");
        const auto pack = root.child ("pack");
        pack.getChildFile ("Samples/a.wav").create();
        pack.getChildFile ("Samples/link.wav").createSymbolicLink (juce::File ("/etc/passwd"), true);
        ::mkfifo (pack.getChildFile ("Samples/pipe.wav").getFullPathName().toRawUTF8(), 0600);
        makeSocket (pack.getChildFile ("socket.sfz"));
        ::chmod (pack.getChildFile ("Samples").getFullPathName().toRawUTF8(), 0555);

        EXPECT_TRUE (Platform::removeSpecialEntries (pack, 4));
        EXPECT_EQ (Platform::childNames (pack.getChildFile ("Samples")), juce::StringArray ({ "a.wav" }));
        EXPECT_EQ (Platform::childNames (pack), juce::StringArray ({ "Samples" }));
        struct stat info {};
        ASSERT_EQ (::stat (pack.getChildFile ("Samples").getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (info.st_mode & 07777, 0555u);
        ::chmod (pack.getChildFile ("Samples").getFullPathName().toRawUTF8(), 0755);

        testing_support::writeNestedFolders (pack.getChildFile ("deep"), 6);
        EXPECT_FALSE (Platform::removeSpecialEntries (pack, 4));
        EXPECT_TRUE (Platform::removeSpecialEntries (pack, 8));
    }
}
