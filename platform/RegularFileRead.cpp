/*
 * Reads regular files through a descriptor that is opened without blocking and judged by fstat,
 * and compares two files byte for byte. readRegularFile opens the file and checks its kind and
 * claimed size. readAtMost then copies 64 KiB chunks until end of file or one byte past the cap.
 * readTextFile turns the outcome into a log line and the bytes into a string. haveSameBytes
 * compares equal chunks of two link-refusing opens until both end together.
 */
#include "platform/RegularFileRead.h"
#include "platform/OwnedDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    constexpr size_t chunkBytes = 64 * 1024;

    using OpenedFile = Platform::OwnedDescriptor;

    Platform::FileReadOutcome outcomeOfFailedOpen (int error)
    {
        using Platform::FileReadOutcome;
        // ENOTDIR: a component of the path is not a folder, so nothing can lie at the name.
        if (error == ENOENT || error == ENOTDIR)
            return FileReadOutcome::missing;
        // ELOOP: O_NOFOLLOW met a link; ENXIO: a socket, or a device without its driver.
        return error == ELOOP || error == ENXIO ? FileReadOutcome::notRegularFile : FileReadOutcome::unreadable;
    }

    // The size the file claims can be wrong (files under /proc claim none), so the cap is held by
    // what is read, not by what the file says it holds.
    Platform::FileReadOutcome readAtMost (int descriptor, juce::int64 maxBytes, juce::int64 claimedBytes, juce::MemoryBlock& bytes)
    {
        using Platform::FileReadOutcome;
        juce::MemoryOutputStream out (bytes, false);
        // Only a hint taken from the claimed size; a file claiming 0 bytes still grows as it is
        // written.
        out.preallocate ((size_t) claimedBytes + 1);
        juce::HeapBlock<char> chunk (chunkBytes);
        for (;;)
        {
            // Caps what lands in out at maxBytes + 1. With maxBytes 100 and 100 bytes held, wanted
            // is 1; at 101 it is 0, and the file is too large without another read.
            const auto wanted = (size_t) std::min ((juce::int64) chunkBytes, maxBytes + 1 - (juce::int64) out.getDataSize());
            if (wanted == 0)
                return FileReadOutcome::tooLarge;

            // EINTR retries the chunk; any other error, EAGAIN on this non-blocking descriptor
            // included, ends as unreadable.
            const auto got = ::read (descriptor, chunk.get(), wanted);
            // End of file with at most maxBytes held: the block is the whole file.
            if (got == 0)
                return FileReadOutcome::read;
            if (got > 0)
                out.write (chunk.get(), (size_t) got);
            else if (errno != EINTR)
                return FileReadOutcome::unreadable;
        }
    }

    // Nothing for a missing file: most callers look for files that may well not be there.
    juce::String reasonPassedOver (Platform::FileReadOutcome outcome, juce::int64 maxBytes)
    {
        switch (outcome)
        {
            case Platform::FileReadOutcome::notRegularFile: return "not a regular file";
            case Platform::FileReadOutcome::tooLarge: return "larger than " + juce::String (maxBytes) + " bytes";
            case Platform::FileReadOutcome::unreadable: return "cannot be read";
            case Platform::FileReadOutcome::read:
            case Platform::FileReadOutcome::missing: break;
        }
        return {};
    }
}

namespace
{
    // A regular file opened without following a link or waiting on a FIFO; -1 for anything else.
    int openRegularFile (const juce::File& file, struct stat& info)
    {
        // Unlike readRegularFile, this always refuses a link at the name. Any failed open, failed
        // fstat or other kind collapses to -1 with no reason.
        const auto descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
        if (descriptor >= 0 && (::fstat (descriptor, &info) != 0 || ! S_ISREG (info.st_mode)))
        {
            ::close (descriptor);
            return -1;
        }
        return descriptor;
    }

    // Reads up to count bytes, fewer only at the end of the file; -1 on an error.
    ssize_t readFully (int descriptor, char* buffer, size_t count)
    {
        size_t got = 0;
        while (got < count)
        {
            const auto read = ::read (descriptor, buffer + got, count - got);
            if (read == 0)
                break;
            if (read < 0 && errno != EINTR)
                return -1;
            // An interrupted read adds nothing and is retried; the max keeps -1 out of the count.
            got += (size_t) std::max ((ssize_t) 0, read);
        }
        return (ssize_t) got;
    }
}

namespace Platform
{
    bool haveSameBytes (const juce::File& first, const juce::File& second)
    {
        struct stat firstInfo {}, secondInfo {};
        const OpenedFile a (openRegularFile (first, firstInfo)), b (openRegularFile (second, secondInfo));
        // Unequal sizes settle it before any byte is read. A file that cannot be opened makes the
        // pair unequal, even when both are missing.
        if (a.get() < 0 || b.get() < 0 || firstInfo.st_size != secondInfo.st_size)
            return false;
        juce::HeapBlock<char> chunkA (chunkBytes), chunkB (chunkBytes);
        for (;;)
        {
            const auto gotA = readFully (a.get(), chunkA.get(), chunkBytes);
            const auto gotB = readFully (b.get(), chunkB.get(), chunkBytes);
            // Chunks are filled fully except at end of file, so equal files line up chunk for
            // chunk. A file that changed length after fstat shows as a count mismatch.
            if (gotA < 0 || gotA != gotB || std::memcmp (chunkA.get(), chunkB.get(), (size_t) gotA) != 0)
                return false;
            // Both ended together and every earlier chunk matched.
            if (gotA == 0)
                return true;
        }
    }

    FileReadOutcome readRegularFile (const juce::File& file, juce::int64 maxBytes, LinkRule links, juce::MemoryBlock& bytes)
    {
        // Cleared first so that every early return leaves bytes empty.
        bytes.reset();
        const auto path = file.getFullPathName();
        if (path.isEmpty())
            return FileReadOutcome::missing;

        // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer for ever.
        const auto flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (links == LinkRule::refused ? O_NOFOLLOW : 0);
        const OpenedFile opened (::open (path.toRawUTF8(), flags));
        if (opened.get() < 0)
            return outcomeOfFailedOpen (errno);

        struct stat info {};
        if (::fstat (opened.get(), &info) != 0)
            return FileReadOutcome::unreadable;
        if (! S_ISREG (info.st_mode))
            return FileReadOutcome::notRegularFile;
        // A first check on the claimed size only; readAtMost holds the cap again on what is really
        // read.
        if (info.st_size > maxBytes)
            return FileReadOutcome::tooLarge;

        const auto outcome = readAtMost (opened.get(), maxBytes, info.st_size, bytes);
        // A partial read is dropped, so bytes are filled only with the read outcome.
        if (outcome != FileReadOutcome::read)
            bytes.reset();
        return outcome;
    }

    bool readTextFile (const juce::File& file, juce::int64 maxBytes, juce::String& text, LinkRule links)
    {
        text.clear();
        juce::MemoryBlock bytes;
        const auto outcome = readRegularFile (file, maxBytes, links, bytes);
        if (outcome != FileReadOutcome::read)
        {
            // A missing file gives an empty reason and so no log line.
            if (const auto reason = reasonPassedOver (outcome, maxBytes); reason.isNotEmpty())
                juce::Logger::writeToLog ("Passed over " + file.getFullPathName() + ": " + reason);
            return false;
        }

        // createStringFromData picks the encoding from a leading byte-order mark, else reads
        // UTF-8.
        text = juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
        return true;
    }
}
