// Files from the world are read whole, so what the name leads to decides whether a read ends at all:
// a FIFO waits for a writer, a device never runs dry, and a file's claimed size can be wrong.
#include "platform/RegularFileRead.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using Platform::FileReadOutcome;
using Platform::LinkRule;

namespace
{
    // Every case reads under this cap: 64 bytes of text read whole, 65 are too large.
    constexpr juce::int64 cap = 64;

    void makeLink (const juce::File& link, const juce::String& target)
    {
        // The target need not exist; the dangling-link case relies on that. An assertion failure
        // returns from this helper only, so the case goes on.
        ASSERT_EQ (::symlink (target.toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    }

    // A listening socket's name in the file system; the socket itself closes at once and leaves the name.
    void makeSocketFile (const juce::File& file)
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const auto path = file.getFullPathName();
        // Strictly less, so the terminating zero that strcpy writes still fits in sun_path.
        ASSERT_LT ((size_t) path.getNumBytesAsUTF8(), sizeof (address.sun_path));
        std::strcpy (address.sun_path, path.toRawUTF8());
        const auto descriptor = ::socket (AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE (descriptor, 0);
        EXPECT_EQ (::bind (descriptor, reinterpret_cast<const sockaddr*> (&address), sizeof (address)), 0);
        ::close (descriptor);
    }

    // Each test gets its own temporary folder, and named only builds a path in it without creating
    // anything.
    class RegularFileReadTest : public ::testing::Test
    {
    protected:
        juce::File named (const juce::String& name) const { return temp.child (name); }

        juce::File withText (const juce::String& name, const juce::String& text) const
        {
            const auto file = named (name);
            // No byte-order mark and no line-ending conversion, so the file's bytes are exactly
            // the text.
            file.replaceWithText (text, false, false, nullptr);
            return file;
        }

        TempFolder temp { "ambrel-read" };
    };
}

TEST_F (RegularFileReadTest, ReadsRegularFilesWithinTheCapAndPassesOverEverythingElse)
{
    // Exactly cap bytes, the largest file that still reads.
    const auto fitting = juce::String::repeatedString ("x", (int) cap);
    struct Case
    {
        const char* what;
        LinkRule links;
        std::function<juce::File()> make;
        FileReadOutcome outcome;
        // Empty for every failing outcome, so a failed read must also leave the buffer empty.
        juce::String text; // what a read gives
    };
    const Case cases[] = {
        { "regular file", LinkRule::refused, [&] { return withText ("a.xml", "<a/>"); }, FileReadOutcome::read, "<a/>" },
        { "empty file", LinkRule::refused, [&] { return withText ("empty.xml", ""); }, FileReadOutcome::read, "" },
        { "file of exactly the cap", LinkRule::refused, [&] { return withText ("full.xml", fitting); }, FileReadOutcome::read, fitting },
        { "file one byte over the cap", LinkRule::refused, [&] { return withText ("over.xml", fitting + "x"); },
          FileReadOutcome::tooLarge, {} },
        { "file of a gigabyte of holes", LinkRule::followedToRegularFile, [&] {
              const auto file = withText ("holes.xml", "");
              // Grows the empty file to 1 << 30 = 1,073,741,824 bytes without writing data; its
              // claimed size alone is far over the cap.
              EXPECT_EQ (::truncate (file.getFullPathName().toRawUTF8(), 1 << 30), 0);
              return file; }, FileReadOutcome::tooLarge, {} },
        { "file that claims no size and holds more than the cap", LinkRule::refused,
          [] { return juce::File ("/proc/self/maps"); }, FileReadOutcome::tooLarge, {} },
        { "link to a regular file where links are refused", LinkRule::refused, [&] {
              // The target is regular, yet a link where links are refused is no regular file.
              makeLink (named ("link.xml"), withText ("target.xml", "<t/>").getFullPathName());
              return named ("link.xml"); }, FileReadOutcome::notRegularFile, {} },
        { "link to a regular file where they are followed", LinkRule::followedToRegularFile, [&] {
              makeLink (named ("link2.xml"), withText ("target2.xml", "<t/>").getFullPathName());
              return named ("link2.xml"); }, FileReadOutcome::read, "<t/>" },
        { "FIFO", LinkRule::followedToRegularFile, [&] {
              // An unguarded open for reading would wait for a writer, and the loop would never
              // finish.
              EXPECT_EQ (::mkfifo (named ("fifo.xml").getFullPathName().toRawUTF8(), 0600), 0);
              return named ("fifo.xml"); }, FileReadOutcome::notRegularFile, {} },
        { "link to a FIFO", LinkRule::followedToRegularFile, [&] {
              EXPECT_EQ (::mkfifo (named ("fifo2").getFullPathName().toRawUTF8(), 0600), 0);
              makeLink (named ("fifo-link.xml"), named ("fifo2").getFullPathName());
              return named ("fifo-link.xml"); }, FileReadOutcome::notRegularFile, {} },
        { "link to an endless device", LinkRule::followedToRegularFile, [&] {
              // A character device whose reads never run dry.
              makeLink (named ("zero.xml"), "/dev/zero");
              return named ("zero.xml"); }, FileReadOutcome::notRegularFile, {} },
        { "socket", LinkRule::followedToRegularFile, [&] {
              makeSocketFile (named ("socket.xml"));
              return named ("socket.xml"); }, FileReadOutcome::notRegularFile, {} },
        { "folder", LinkRule::followedToRegularFile, [&] {
              named ("folder.xml").createDirectory();
              return named ("folder.xml"); }, FileReadOutcome::notRegularFile, {} },
        { "missing file", LinkRule::refused, [&] { return named ("missing.xml"); }, FileReadOutcome::missing, {} },
        { "path through a file", LinkRule::refused, [&] { return withText ("plain", "x").getChildFile ("a.xml"); },
          FileReadOutcome::missing, {} },
        { "dangling link where links are followed", LinkRule::followedToRegularFile, [&] {
              makeLink (named ("dangling.xml"), named ("nowhere").getFullPathName());
              return named ("dangling.xml"); }, FileReadOutcome::missing, {} },
        { "no name", LinkRule::followedToRegularFile, [] { return juce::File(); }, FileReadOutcome::missing, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::MemoryBlock bytes;
        // Nine bytes are put in first, so the check below shows that the read replaces what was
        // there, or empties it, and never appends.
        bytes.append ("left over", 9);
        EXPECT_EQ (Platform::readRegularFile (c.make(), cap, c.links, bytes), c.outcome);
        EXPECT_EQ (bytes.toString(), c.text);
    }
}

TEST_F (RegularFileReadTest, AFileThatClaimsNoSizeIsReadWhole)
{
    juce::MemoryBlock bytes;
    // /proc files claim a size of zero. With a 1 << 20 = 1,048,576-byte cap, this one still comes
    // back with its text, so the read goes by the bytes it gets and not by the claimed size.
    ASSERT_EQ (Platform::readRegularFile (juce::File ("/proc/self/status"), 1 << 20, LinkRule::refused, bytes),
               FileReadOutcome::read);
    EXPECT_TRUE (bytes.toString().startsWith ("Name:"));
}
