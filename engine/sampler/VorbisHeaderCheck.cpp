#include "engine/sampler/VorbisHeaderCheck.h"
#include "engine/sampler/SampleFileHeader.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace
{
    constexpr int identificationType = 1, commentType = 3, setupType = 5;
    constexpr int identificationBytes = 30;
    constexpr int minBlockSizeBits = 6, maxBlockSizeBits = 13;
    constexpr long codebookSync = 0x564342;
    constexpr int maxCodeLength = 32, maxEntryBits = 24, maxFloorPosts = 63;
    constexpr int floorOneType = 1, maxResidueType = 2, readChunkBytes = 1 << 16;
    // Streams whose headers are under way at once: a link holds one Vorbis stream beside a few others.
    constexpr int maxPendingStreams = 16;

    int bitsFor (juce::int64 value) noexcept
    {
        int bits = 0;
        for (; value > 0; value >>= 1)
            ++bits;
        return bits;
    }

    // The header's bits, read as libvorbis reads them; once a read runs past the end every later one
    // fails too, and the header is refused.
    class HeaderBits
    {
    public:
        explicit HeaderBits (const ogg_packet& packet) { oggpack_readinit (&bits, packet.packet, (int) packet.bytes); }

        long read (int count)
        {
            const auto value = oggpack_read (&bits, count);
            failed = failed || value < 0;
            return failed ? -1 : value;
        }

        bool holdsBits (juce::int64 count) { return count <= (juce::int64) (bits.storage - oggpack_bytes (&bits)) * 8; }
        bool failed = false;

    private:
        oggpack_buffer bits {};
    };

    bool startsWithName (HeaderBits& bits, int type)
    {
        if (bits.read (8) != type)
            return false;
        for (const auto letter : { 'v', 'o', 'r', 'b', 'i', 's' })
            if (bits.read (8) != letter)
                return false;
        return true;
    }

    struct Codebook
    {
        long dimensions = 0, entries = 0, mapType = 0;
    };

    // The largest count whose power of the book's dimensions still fits its entries.
    juce::int64 latticeValues (const Codebook& book)
    {
        const auto fits = [&book] (juce::int64 values)
        {
            juce::int64 product = 1;
            for (long d = 0; d < book.dimensions; ++d)
                if ((product *= values) > book.entries)
                    return false;
            return true;
        };
        // Started just below the floating-point root, then stepped to the exact count.
        auto values = juce::jmax ((juce::int64) 1, (juce::int64) std::pow ((double) book.entries, 1.0 / (double) book.dimensions) - 1);
        while (values > 1 && ! fits (values))
            --values;
        while (fits (values + 1))
            ++values;
        return values;
    }

    bool skipCodewordLengths (HeaderBits& bits, const Codebook& book)
    {
        if (bits.read (1) == 0)
        {
            const auto sparse = bits.read (1) == 1;
            if (! bits.holdsBits (book.entries * (sparse ? 1 : 5)))
                return false;
            for (long i = 0; i < book.entries && ! bits.failed; ++i)
                if (! sparse || bits.read (1) == 1)
                    bits.read (5);
            return ! bits.failed;
        }

        auto length = bits.read (5) + 1;
        for (long i = 0; i < book.entries && ! bits.failed; ++length)
        {
            const auto count = bits.read (bitsFor (book.entries - i));
            if (length > maxCodeLength || count > book.entries - i)
                return false;
            i += count;
        }
        return ! bits.failed;
    }

    bool readCodebook (HeaderBits& bits, Codebook& book)
    {
        if (bits.read (24) != codebookSync)
            return false;
        book.dimensions = bits.read (16);
        book.entries = bits.read (24);
        // A book of no dimensions divides the residue decoder by zero or spins it; one of no entries
        // decodes nothing.
        if (book.dimensions < 1 || book.entries < 1 || bitsFor (book.dimensions) + bitsFor (book.entries) > maxEntryBits
            || ! skipCodewordLengths (bits, book))
            return false;

        book.mapType = bits.read (4);
        if (book.mapType == 0)
            return ! bits.failed;
        if (book.mapType != 1 && book.mapType != 2)
            return false;
        bits.read (32);
        bits.read (32);
        const auto valueBits = bits.read (4) + 1;
        bits.read (1);
        const auto values = book.mapType == 1 ? latticeValues (book) : (juce::int64) book.entries * book.dimensions;
        if (bits.failed || ! bits.holdsBits (values * valueBits))
            return false;
        for (juce::int64 i = 0; i < values; ++i)
            bits.read ((int) valueBits);
        return ! bits.failed;
    }

    bool isBook (long index, const std::vector<Codebook>& books) { return index >= 0 && index < (long) books.size(); }

    bool readFloor (HeaderBits& bits, const std::vector<Codebook>& books)
    {
        // Only floor 1: floor 0 went out of use with the first release of the format, and its decoder
        // trusts its books' values as table indices.
        if (bits.read (16) != floorOneType)
            return false;
        std::vector<long> partitionClasses ((size_t) juce::jmax (0L, bits.read (5)));
        long maxClass = -1;
        for (auto& partitionClass : partitionClasses)
            maxClass = juce::jmax (maxClass, partitionClass = bits.read (4));

        std::vector<long> classDimensions;
        for (long c = 0; c <= maxClass && ! bits.failed; ++c)
        {
            classDimensions.push_back (bits.read (3) + 1);
            const auto subclassBits = bits.read (2);
            if (subclassBits > 0 && ! isBook (bits.read (8), books))
                return false;
            for (long k = 0; k < (1L << juce::jmax (0L, subclassBits)); ++k)
                if (const auto book = bits.read (8) - 1; book >= 0 && ! isBook (book, books))
                    return false;
        }

        bits.read (2);
        const auto rangeBits = bits.read (4);
        if (bits.failed)
            return false;
        std::vector<long> posts { 0, 1L << rangeBits };
        for (const auto partitionClass : partitionClasses)
        {
            for (long k = 0; k < classDimensions[(size_t) partitionClass]; ++k)
                posts.push_back (bits.read ((int) rangeBits));
            if ((int) posts.size() > maxFloorPosts + 2)
                return false;
        }
        // Two posts at one place make a segment of no width, which the curve divides by.
        std::sort (posts.begin(), posts.end());
        return ! bits.failed && std::adjacent_find (posts.begin(), posts.end()) == posts.end();
    }

    bool readResidue (HeaderBits& bits, const std::vector<Codebook>& books)
    {
        if (bits.read (16) > maxResidueType)
            return false;
        bits.read (24);
        bits.read (24);
        bits.read (24);
        const auto partitionKinds = bits.read (6) + 1;
        const auto classBook = bits.read (8);

        int stageBooks = 0;
        for (long j = 0; j < partitionKinds && ! bits.failed; ++j)
        {
            auto stages = bits.read (3);
            if (bits.read (1) == 1)
                stages |= bits.read (5) << 3;
            stageBooks += juce::countNumberOfBits ((juce::uint32) juce::jmax (0L, stages));
        }
        for (int j = 0; j < stageBooks && ! bits.failed; ++j)
        {
            const auto book = bits.read (8);
            if (! isBook (book, books) || books[(size_t) book].mapType == 0)
                return false;
        }
        if (bits.failed || ! isBook (classBook, books))
            return false;

        // Each class book entry names one partition kind per dimension: all its combinations must be
        // entries of the book.
        const auto& classes = books[(size_t) classBook];
        juce::int64 combinations = 1;
        for (long d = 0; d < classes.dimensions; ++d)
            if ((combinations *= partitionKinds) > classes.entries)
                return false;
        return true;
    }

    bool readMapping (HeaderBits& bits, int channels, long floors, long residues)
    {
        if (bits.read (16) != 0)
            return false;
        const auto submaps = bits.read (1) == 1 ? bits.read (4) + 1 : 1;
        if (bits.read (1) == 1)
        {
            const auto channelBits = bitsFor (channels - 1);
            for (auto steps = bits.read (8) + 1; steps > 0 && ! bits.failed; --steps)
            {
                const auto magnitude = bits.read (channelBits), angle = bits.read (channelBits);
                if (magnitude == angle || magnitude >= channels || angle >= channels)
                    return false;
            }
        }
        if (bits.read (2) != 0)
            return false;
        if (submaps > 1)
            for (int c = 0; c < channels; ++c)
                if (bits.read (4) >= submaps)
                    return false;
        for (long s = 0; s < submaps; ++s)
        {
            bits.read (8);
            const auto floor = bits.read (8), residue = bits.read (8);
            if (floor >= floors || residue >= residues)
                return false;
        }
        return ! bits.failed;
    }

    // Reads a count, then that many items; false as soon as one is refused.
    template <typename ReadItem>
    bool readEach (HeaderBits& bits, int countBits, long& count, ReadItem readItem)
    {
        count = bits.read (countBits) + 1;
        for (long i = 0; i < count; ++i)
            if (bits.failed || ! readItem())
                return false;
        return ! bits.failed;
    }

    bool checkSetup (const ogg_packet& packet, int channels)
    {
        HeaderBits bits (packet);
        if (! startsWithName (bits, setupType))
            return false;

        std::vector<Codebook> books;
        long count = 0, floors = 0, residues = 0, mappings = 0;
        const auto ok = readEach (bits, 8, count, [&] { return readCodebook (bits, books.emplace_back()); })
                        && readEach (bits, 6, count, [&] { return bits.read (16) == 0; })
                        && readEach (bits, 6, floors, [&] { return readFloor (bits, books); })
                        && readEach (bits, 6, residues, [&] { return readResidue (bits, books); })
                        && readEach (bits, 6, mappings, [&] { return readMapping (bits, channels, floors, residues); })
                        && readEach (bits, 6, count, [&]
                           {
                               bits.read (1);
                               const auto window = bits.read (16), transform = bits.read (16), mapping = bits.read (8);
                               return window == 0 && transform == 0 && mapping < mappings;
                           });
        return ok && bits.read (1) == 1;
    }

    // Channels of a well-formed identification header, 0 for any other.
    int checkIdentification (const ogg_packet& packet)
    {
        HeaderBits bits (packet);
        if (packet.bytes < identificationBytes || ! startsWithName (bits, identificationType) || bits.read (32) != 0)
            return 0;
        const auto channels = bits.read (8);
        const auto rate = bits.read (32);
        for (int i = 0; i < 3; ++i)
            bits.read (32);
        const auto shortBlock = bits.read (4), longBlock = bits.read (4);
        if (bits.read (1) != 1 || ! SampleFileHeader::isPlausible (channels, (double) rate) || shortBlock < minBlockSizeBits
            || longBlock < shortBlock || longBlock > maxBlockSizeBits)
            return 0;
        return (int) channels;
    }

    bool isVorbisIdentification (const ogg_packet& packet)
    {
        HeaderBits bits (packet);
        return startsWithName (bits, identificationType);
    }

    // One logical stream from its first page on: its first three packets, when they are Vorbis headers.
    // As the decoder does, a stream counts as Vorbis only when its first page holds the whole
    // identification header.
    class StreamHeaders
    {
    public:
        explicit StreamHeaders (int serial) { ogg_stream_init (&stream, serial); }
        ~StreamHeaders() { ogg_stream_clear (&stream); }
        StreamHeaders (const StreamHeaders&) = delete;
        StreamHeaders& operator= (const StreamHeaders&) = delete;

        bool isDone() const noexcept { return done; }
        bool isVorbis() const noexcept { return channels > 0; }

        // False when the stream is Vorbis and one of its headers is refused.
        bool add (ogg_page& page)
        {
            if (ogg_stream_pagein (&stream, &page) != 0)
                return true;
            ogg_packet packet {};
            for (int got; ! done && (got = ogg_stream_packetout (&stream, &packet)) != 0;)
                if (! take (got < 0 ? nullptr : &packet))
                    return false;
            done = done || packetsSeen == 0;
            return true;
        }

    private:
        bool take (const ogg_packet* packet)
        {
            const auto index = packetsSeen++;
            if (index == 0)
            {
                done = packet == nullptr || ! isVorbisIdentification (*packet);
                return done || (channels = checkIdentification (*packet)) > 0;
            }
            if (packet == nullptr)
                return false;
            if (index == 1)
            {
                HeaderBits bits (*packet);
                return startsWithName (bits, commentType);
            }
            done = true;
            return checkSetup (*packet, channels);
        }

        ogg_stream_state stream {};
        int packetsSeen = 0;
        int channels = 0;
        bool done = false;
    };

    // The pages of the file as libogg finds them, each handed on until the visit refuses one.
    template <typename Visit>
    bool eachPage (juce::InputStream& file, Visit visit)
    {
        ogg_sync_state sync {};
        ogg_sync_init (&sync);
        auto ok = true;
        for (juce::int64 total = 0; ok;)
        {
            ogg_page page {};
            if (const auto found = ogg_sync_pageout (&sync, &page); found != 0)
            {
                ok = found < 0 || visit (page);
                continue;
            }
            const auto wanted = (int) juce::jmin ((juce::int64) readChunkBytes, VorbisHeaderCheck::maxBytes - total);
            auto* buffer = wanted > 0 ? ogg_sync_buffer (&sync, wanted) : nullptr;
            const auto got = buffer == nullptr ? 0 : file.read (buffer, wanted);
            if (got <= 0)
                break;
            ogg_sync_wrote (&sync, got);
            total += got;
        }
        ogg_sync_clear (&sync);
        return ok;
    }
}

namespace VorbisHeaderCheck
{
    bool passes (juce::InputStream& file)
    {
        // Only streams whose headers are still to come are kept: a file of many first pages costs no more.
        std::map<int, std::unique_ptr<StreamHeaders>> pending;
        auto anyVorbis = false;
        const auto ok = eachPage (file, [&] (ogg_page& page)
        {
            const auto serial = ogg_page_serialno (&page);
            auto found = pending.find (serial);
            if (ogg_page_bos (&page) != 0)
            {
                // A stream starts afresh on its first page, as the decoder starts a new link there; a first
                // page amid a stream's headers would feed the decoder a header this check never sees.
                if (found != pending.end())
                    return false;
                found = pending.emplace (serial, std::make_unique<StreamHeaders> (serial)).first;
            }
            if (found == pending.end())
                return true;
            if (! found->second->add (page))
                return false;
            if (found->second->isDone())
            {
                anyVorbis = anyVorbis || found->second->isVorbis();
                pending.erase (found);
            }
            return (int) pending.size() <= maxPendingStreams;
        });
        return ok && anyVorbis;
    }
}
