/*
 * Builds small Vorbis header packets bit by bit with libogg's oggpack writer, wraps them in Ogg
 * pages, and asks VorbisHeaderCheck::passes to judge them. Headers holds the fields the cases
 * vary. identification, comment and setup turn those fields into the three header packets, and
 * appendStream pages them as one logical stream. libraryAccepts feeds the same packets to
 * libvorbis, so the well-formed defaults can be shown to satisfy the library itself. The tests
 * cover well-formed streams, single-field changes that must be refused, chained streams, a non-Ogg
 * block, and files written by JUCE's encoder.
 */
#include "engine/sampler/VorbisHeaderCheck.h"
#include "support/SampleFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <cmath>
#include <functional>

using namespace testing_support;

namespace
{
    struct Book
    {
        // mapType is the codebook's lookup type: 0 has no value table, 1 a lattice table, 2 one
        // value per entry and dimension.
        int dimensions = 1, entries = 2, mapType = 0;
    };

    // The fields of a small Vorbis stream's headers that the cases vary; the rest is fixed.
    struct Headers
    {
        int channels = 2;
        juce::uint32 sampleRate = 44100;
        int shortBlockBits = 8, longBlockBits = 11;
        // Book 0 serves the floor and the residue's classes, book 1 the residue's values.
        std::vector<Book> books { {}, { 2, 4, 1 } };
        int floorType = 1;
        std::vector<int> floorPosts { 128 };
        int residueType = 2, partitionKinds = 1, classBook = 0, stageBook = 1;
        int couplingMagnitude = 0, couplingAngle = 1;
        int modeMapping = 0;
        int setupBytesCut = 0;
    };

    // Copying is deleted because the destructor clears the writer's buffer, so a copy would clear
    // the same buffer twice.
    class Bits
    {
    public:
        Bits() { oggpack_writeinit (&bits); }
        ~Bits() { oggpack_writeclear (&bits); }
        Bits (const Bits&) = delete;
        Bits& operator= (const Bits&) = delete;

        Bits& put (juce::uint32 value, int count)
        {
            // oggpack_write stores the low count bits of value. put returns the writer so that
            // fields can be chained in stream order.
            oggpack_write (&bits, value, count);
            return *this;
        }

        // A header starts with its packet type byte followed by the six letters of the codec name.
        Bits& name (int type)
        {
            put ((juce::uint32) type, 8);
            for (const auto letter : { 'v', 'o', 'r', 'b', 'i', 's' })
                put ((juce::uint32) letter, 8);
            return *this;
        }

        juce::MemoryBlock bytes (int cut = 0)
        {
            // cut drops trailing bytes; jmax keeps the size at zero when the cut is larger than
            // the packet.
            return { oggpack_get_buffer (&bits), (size_t) juce::jmax (0L, oggpack_bytes (&bits) - cut) };
        }

    private:
        oggpack_buffer bits {};
    };

    // Counts the bits needed to hold value: 0 gives 0, 1 gives 1, 3 gives 2, 4 gives 3.
    int bitsFor (int value)
    {
        int bits = 0;
        for (; value > 0; value >>= 1)
            ++bits;
        return bits;
    }

    void putBook (Bits& bits, const Book& book)
    {
        // Writes the codebook sync pattern, then the dimension count in 16 bits and the entry
        // count in 24 bits.
        bits.put (0x564342, 24).put ((juce::uint32) book.dimensions, 16).put ((juce::uint32) book.entries, 24);
        // Unordered, every entry used, all of one length: a complete code for a power-of-two count.
        bits.put (0, 1).put (0, 1);
        for (int i = 0; i < book.entries; ++i)
            bits.put ((juce::uint32) juce::jmax (0, bitsFor (book.entries - 1) - 1), 5);
        bits.put ((juce::uint32) book.mapType, 4);
        if (book.mapType == 0)
            return;
        // Writes a 32-bit minimum and delta, a 4-bit field of 0 (one bit per value), and a clear
        // sequence flag.
        bits.put (0x60000000, 32).put (0x60000000, 32).put (0, 4).put (0, 1);
        int values = book.mapType == 2 ? book.entries * book.dimensions : 0;
        if (book.mapType == 1)
            for (values = 1; book.dimensions > 0 && std::pow (values + 1, book.dimensions) <= book.entries;)
                ++values;
        for (int i = 0; i < values; ++i)
            bits.put ((juce::uint32) (i & 1), 1);
    }

    juce::MemoryBlock identification (const Headers& h)
    {
        Bits bits;
        // Writes version 0, the channel count in 8 bits and the rate in 32 bits, followed by
        // maximum, nominal and minimum bitrates.
        bits.name (1).put (0, 32).put ((juce::uint32) h.channels, 8).put (h.sampleRate, 32);
        bits.put (0, 32).put (128000, 32).put (0, 32);
        // Block sizes are stored as 4-bit powers of two, so the defaults 8 and 11 mean 256 and
        // 2048 frames; a closing framing bit follows.
        bits.put ((juce::uint32) h.shortBlockBits, 4).put ((juce::uint32) h.longBlockBits, 4).put (1, 1);
        return bits.bytes();
    }

    juce::MemoryBlock comment()
    {
        Bits bits;
        // The comment header carries an empty vendor string, no comments and the framing bit.
        bits.name (3).put (0, 32).put (0, 32).put (1, 1);
        return bits.bytes();
    }

    juce::MemoryBlock setup (const Headers& h)
    {
        Bits bits;
        // The codebook count is stored minus one.
        bits.name (5).put ((juce::uint32) h.books.size() - 1, 8);
        for (const auto& book : h.books)
            putBook (bits, book);
        // Writes one time-domain entry, a 16-bit zero.
        bits.put (0, 6).put (0, 16);

        bits.put (0, 6).put ((juce::uint32) h.floorType, 16);
        // One partition of one class of as many posts as given, each coded by book 0.
        bits.put (1, 5).put (0, 4).put ((juce::uint32) h.floorPosts.size() - 1, 3).put (0, 2).put (1, 8);
        // A multiplier field of 1 means 2; a range of 8 bits puts the floor's implicit end posts
        // at 0 and 256, so each 8-bit post must avoid 0.
        bits.put (1, 2).put (8, 4);
        for (const auto post : h.floorPosts)
            bits.put ((juce::uint32) post, 8);

        bits.put (0, 6).put ((juce::uint32) h.residueType, 16);
        // The residue covers 0..128 in partitions of 2, has partitionKinds classifications, and
        // uses classBook. Book 0 has 2 entries of 1 dimension, so it cannot code 3
        // classifications.
        bits.put (0, 24).put (128, 24).put (1, 24).put ((juce::uint32) h.partitionKinds - 1, 6).put ((juce::uint32) h.classBook, 8);
        for (int k = 0; k < h.partitionKinds; ++k)
            bits.put (1, 3).put (0, 1);
        for (int k = 0; k < h.partitionKinds; ++k)
            bits.put ((juce::uint32) h.stageBook, 8);

        // Coupling channel numbers take bitsFor(channels - 1) bits: 1 bit for 2 channels, 2 bits
        // for 3.
        const auto channelBits = bitsFor (h.channels - 1);
        // Writes one mapping of type 0 with a single submap, and only multichannel streams get a
        // coupling step.
        bits.put (0, 6).put (0, 16).put (0, 1);
        if (h.channels > 1)
            bits.put (1, 1).put (0, 8).put ((juce::uint32) h.couplingMagnitude, channelBits).put ((juce::uint32) h.couplingAngle, channelBits);
        else
            bits.put (0, 1);
        // Writes 2 reserved bits, then the submap's unused time byte, floor 0 and residue 0.
        bits.put (0, 2).put (0, 8).put (0, 8).put (0, 8);

        // Writes one mode: short-block flag, window and transform types of 0, and the mapping it
        // names.
        bits.put (0, 6).put (0, 1).put (0, 16).put (0, 16).put ((juce::uint32) h.modeMapping, 8);
        // The setup header ends with the framing bit.
        bits.put (1, 1);
        return bits.bytes (h.setupBytesCut);
    }

    // The three headers of one logical stream as pages, each header flushed onto pages of its own.
    void appendStream (juce::MemoryOutputStream& out, const Headers& h, int serial)
    {
        ogg_stream_state stream;
        // The serial number tells the logical streams of a chain apart.
        ogg_stream_init (&stream, serial);
        const juce::MemoryBlock packets[] { identification (h), comment(), setup (h) };
        for (int i = 0; i < 3; ++i)
        {
            ogg_packet packet {};
            packet.packet = (unsigned char*) packets[i].getData();
            packet.bytes = (long) packets[i].getSize();
            packet.b_o_s = i == 0 ? 1 : 0;
            packet.e_o_s = i == 2 ? 1 : 0;
            packet.packetno = i;
            ogg_stream_packetin (&stream, &packet);
            ogg_page page;
            // Flushing until nothing is left writes every page, so each header ends its own page.
            while (ogg_stream_flush (&stream, &page) != 0)
            {
                out.write (page.header, (size_t) page.header_len);
                out.write (page.body, (size_t) page.body_len);
            }
        }
        ogg_stream_clear (&stream);
    }

    bool passes (const juce::MemoryBlock& file)
    {
        // The stream reads the block's memory in place, and file outlives it within this call.
        juce::MemoryInputStream input (file, false);
        return VorbisHeaderCheck::passes (input);
    }

    juce::MemoryBlock streamOf (const Headers& h)
    {
        juce::MemoryOutputStream out;
        appendStream (out, h, 1);
        return out.getMemoryBlock();
    }

    // Whether libvorbis itself takes the headers and sets a decoder up from them.
    bool libraryAccepts (const Headers& h)
    {
        vorbis_info info;
        vorbis_comment comments;
        vorbis_info_init (&info);
        vorbis_comment_init (&comments);
        auto accepted = true;
        const juce::MemoryBlock packets[] { identification (h), comment(), setup (h) };
        // Headers go to libvorbis in order, stopping at the first one refused.
        for (int i = 0; i < 3 && accepted; ++i)
        {
            ogg_packet packet {};
            packet.packet = (unsigned char*) packets[i].getData();
            packet.bytes = (long) packets[i].getSize();
            packet.b_o_s = i == 0 ? 1 : 0;
            accepted = vorbis_synthesis_headerin (&info, &comments, &packet) == 0;
        }
        vorbis_dsp_state dsp;
        // The decoder is set up only if all three headers were taken, and it is cleared only if
        // that setup succeeded.
        accepted = accepted && vorbis_synthesis_init (&dsp, &info) == 0;
        if (accepted)
            vorbis_dsp_clear (&dsp);
        vorbis_comment_clear (&comments);
        vorbis_info_clear (&info);
        return accepted;
    }
}

TEST (VorbisHeaderCheckTest, WellFormedHeadersPassAsLibvorbisTakesThem)
{
    // 64 channels is the most the check accepts; 65 is refused below.
    for (const auto channels : { 1, 2, 64 })
    {
        Headers h;
        h.channels = channels;
        EXPECT_TRUE (libraryAccepts (h)) << channels;
        EXPECT_TRUE (passes (streamOf (h))) << channels;
    }
}

// Each case is a header libvorbis would divide by zero on, spin on, or that names what does not exist;
// the check refuses every one.
TEST (VorbisHeaderCheckTest, RefusesWhatMakesTheDecoderDivideByZeroOrSpin)
{
    struct Case
    {
        const char* what;
        std::function<void (Headers&)> change;
    };
    // Each case starts from the well-formed defaults and changes one thing. For example, a stage
    // book of 0 names a book with no value table. Three channels with an angle of 3 names a
    // channel past the last. Cutting one byte from the setup loses its end.
    const Case cases[] {
        { "a residue class book of no dimensions", [] (Headers& h) { h.books[0].dimensions = 0; } },
        { "a residue value book of no dimensions", [] (Headers& h) { h.books.push_back ({ 0, 4, 2 }); h.stageBook = 2; } },
        { "a lattice book of no dimensions", [] (Headers& h) { h.books.push_back ({ 0, 4, 1 }); } },
        { "a book of no entries", [] (Headers& h) { h.books.push_back ({ 1, 0, 0 }); } },
        { "a residue value book without values", [] (Headers& h) { h.stageBook = 0; } },
        { "a residue class book too small for its partition kinds", [] (Headers& h) { h.partitionKinds = 3; } },
        { "a residue naming a book that is not there", [] (Headers& h) { h.stageBook = 7; } },
        { "a residue of an unknown type", [] (Headers& h) { h.residueType = 3; } },
        { "a floor of the first release's kind", [] (Headers& h) { h.floorType = 0; } },
        { "two floor posts at one place", [] (Headers& h) { h.floorPosts = { 128, 128 }; } },
        { "a floor post at the floor's start", [] (Headers& h) { h.floorPosts = { 0 }; } },
        { "a channel coupled with itself", [] (Headers& h) { h.couplingAngle = 0; } },
        { "a coupled channel that is not there", [] (Headers& h) { h.couplingAngle = 3; h.channels = 3; } },
        { "a mode naming a mapping that is not there", [] (Headers& h) { h.modeMapping = 1; } },
        { "a setup header cut short", [] (Headers& h) { h.setupBytesCut = 1; } },
        { "no channels", [] (Headers& h) { h.channels = 0; } },
        { "65 channels", [] (Headers& h) { h.channels = 65; } },
        { "a rate of 0", [] (Headers& h) { h.sampleRate = 0; } },
        { "a rate above 768 kHz", [] (Headers& h) { h.sampleRate = 768001; } },
        { "blocks shorter than 64 frames", [] (Headers& h) { h.shortBlockBits = 5; } },
        { "blocks longer than 8192 frames", [] (Headers& h) { h.longBlockBits = 14; } },
        { "a short block longer than the long one", [] (Headers& h) { h.shortBlockBits = 12; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Headers h;
        c.change (h);
        EXPECT_FALSE (passes (streamOf (h)));
    }

}

TEST (VorbisHeaderCheckTest, EveryLinkOfAChainIsChecked)
{
    Headers bad;
    bad.books[0].dimensions = 0;
    juce::MemoryOutputStream goodThenBad, goodThenGood, otherStreamBeside;
    // Two logical streams with serials 1 and 2 are written one after the other, forming a chain.
    appendStream (goodThenBad, {}, 1);
    // Only the second link is bad, so a check that stopped after the first link would pass this
    // stream.
    appendStream (goodThenBad, bad, 2);
    appendStream (goodThenGood, {}, 1);
    appendStream (goodThenGood, {}, 2);
    EXPECT_FALSE (passes (goodThenBad.getMemoryBlock()));
    EXPECT_TRUE (passes (goodThenGood.getMemoryBlock()));

    // Pages that are not Ogg at all hold no Vorbis stream.
    EXPECT_FALSE (passes (juce::MemoryBlock ("RIFF0000WAVE", 12)));
}

TEST (VorbisHeaderCheckTest, FilesTheFrameworkWritesPass)
{
    TempFolder folder;
    for (const auto channels : { 1, 2, 6 })
    {
        const auto file = folder.child ("tone" + juce::String (channels) + ".ogg");
        // The files come from the framework's own Ogg writer with 1, 2 and 6 channels.
        writeOgg (file, makeSine (440.0, 48000.0, 24000, 0.5f, channels), 48000.0);
        juce::FileInputStream input (file);
        EXPECT_TRUE (VorbisHeaderCheck::passes (input)) << channels;
    }
}
