/*
 * Feeds hostile SFZ instruments to the processor and checks that each one either loads or fails
 * with one exact error, and that a pack's zones point only inside that pack. The fixture builds a
 * pack folder under the real Instruments folder, a second pack beside it and a temporary folder
 * outside it, and fills them with tones, symlinks and FIFOs for the cases to name. Each case
 * writes instrument.sfz into either the pack or the outside folder, so the same text is judged
 * under two rules: a file in a pack is held to that pack, while a file picked by hand may reach
 * elsewhere. A last test checks how PackFolder maps a path to its pack.
 */
#include "content/PackFolder.h"
#include "engine/processor/AmbrelProcessor.h"
#include "support/SampleFixtures.h"
#include "support/Signals.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace testing_support;

namespace
{
    // Expected sfzError texts. They are compared exactly with processor.sfzError, so they must
    // match the importer's wording character for character.
    constexpr const char* samplesNotFound = "Sample files not found next to the .sfz";
    constexpr const char* tooLarge = "File too large to read";

    // Writes a 440 Hz sine of 2400 samples at 48 kHz and 16 bits. It creates the parent folder
    // first, so a path like samples/a.wav works.
    void writeTone (const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        writeWav (file, makeSine (440.0, 48000.0, 2400, 0.5f), 48000.0, 16);
    }

    // Opening a named pipe for reading blocks until a writer appears, so the sample and FIFO cases
    // would hang on any path that opened one. ASSERT_EQ in a void helper returns from the helper
    // only, not from the test.
    void makeFifo (const juce::File& file) { ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0); }

    // The link is made whether or not the target exists yet; the second test depends on this when
    // it links to outside.sfz before writing that file.
    void makeLink (const juce::File& link, const juce::File& target)
    {
        ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    }

    // The fixed seed makes the bytes, and so the expected outcome, the same on every run.
    juce::String garbage (int numBytes)
    {
        juce::Random random (17);
        juce::MemoryBlock bytes ((size_t) numBytes);
        random.fillBitsRandomly (bytes.getData(), bytes.getSize());
        return juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
    }

    // A definition used often enough to expand the text past its limit.
    juce::String defineBomb()
    {
        // A 1 KiB value used 20000 times would expand to about 20 MB, while the file itself stays
        // near 40 KB. The refusal with tooLarge must therefore come from the expansion, not from
        // the file's size.
        return "#define $V " + juce::String::repeatedString ("v", 1 << 10) + "\n<region> sample="
               + juce::String::repeatedString ("$V", 20000) + ".wav\n";
    }

    // A downloaded pack (and a second one beside it) under the Instruments folder, and a folder the
    // user owns outside it.
    class SfzHostileInputTest : public ::testing::Test
    {
    protected:
        // link.wav and linkdir sit inside the pack but point outside it. mine.wav is a link that
        // stays within the outside folder. Both folders get a FIFO named fifo.wav, so the same
        // sample=fifo.wav text is tried under both rules.
        SfzHostileInputTest()
        {
            pack.createDirectory();
            writeTone (pack.getChildFile ("samples/a.wav"));
            writeTone (otherPack.getChildFile ("b.wav"));
            writeTone (outside.child ("outside.wav"));
            makeLink (pack.getChildFile ("link.wav"), outside.child ("outside.wav"));
            makeLink (pack.getChildFile ("linkdir"), outside.get());
            makeLink (outside.child ("mine.wav"), outside.child ("outside.wav"));
            makeFifo (pack.getChildFile ("fifo.wav"));
            makeFifo (outside.child ("fifo.wav"));
        }

        // Only the two pack folders are removed here, because they live under the real Instruments
        // folder; the outside folder is not touched.
        ~SfzHostileInputTest() override
        {
            pack.deleteRecursively();
            otherPack.deleteRecursively();
        }

        // The process id and a random number keep the name apart from real packs and from other
        // test processes that run at the same time.
        static juce::File uniquePackFolder()
        {
            return AmbrelProcessor::getInstrumentsFolder().getChildFile ("pack-" + juce::String (::getpid()) + "-"
                                                                          + juce::String (juce::Random().nextInt (1 << 30)));
        }

        TempFolder outside;
        // Two separate calls give two sibling folders under Instruments. The second one is the
        // target of the ".." cases that try to climb out of the pack.
        juce::File pack = uniquePackFolder(), otherPack = uniquePackFolder();
        AmbrelProcessor processor;
    };
}

TEST_F (SfzHostileInputTest, EveryHostileInstrumentGetsAClearOutcomeAndStaysInItsPack)
{
    const auto outsideWav = outside.child ("outside.wav").getFullPathName();
    // Written with Windows separators and a leading "..", so it climbs from the pack into the
    // sibling pack. The expected refusals show that backslashes count as separators here.
    const auto climbOut = "..\\" + otherPack.getFileName() + "\\b.wav";
    const struct
    {
        const char* description;
        bool inPack;
        juce::String text;
        int zones;           // -1: the load fails
        const char* error;   // when it fails
    } cases[] = {
        { "inside the pack", true, "<region> sample=samples\\a.wav", 1, "" },
        { "absolute path out of the pack", true, "<region> sample=" + outsideWav, -1, samplesNotFound },
        { "\"..\" into another pack", true, "<region> sample=" + climbOut, -1, samplesNotFound },
        { "\"..\" that comes back in", true, "<region> sample=..\\" + pack.getFileName() + "\\samples\\a.wav", 1, "" },
        { "\"..\" after a folder", true, "<region> sample=samples/../" + climbOut, -1, samplesNotFound },
        { "absolute default path", true, "<control> default_path=/etc/\n<region> sample=passwd", -1, samplesNotFound },
        { "home folder", true, "<region> sample=~/outside.wav", -1, samplesNotFound },
        { "link to a file outside", true, "<region> sample=link.wav", -1, samplesNotFound },
        { "link to a folder outside", true, "<region> sample=linkdir/outside.wav", -1, samplesNotFound },
        { "FIFO named like a sample", true, "<region> sample=fifo.wav", -1, samplesNotFound },
        { "refused regions beside a good one", true,
          "<region> sample=" + outsideWav + "\n<region> key=40 sample=samples/a.wav\n<region> sample=link.wav", 1, "" },
        { "a number of 2^40", true, "<region> key=1099511627776 lovel=1099511627776 sample=samples/a.wav", 1, "" },
        { "picked by hand: absolute path", false, "<region> sample=" + outsideWav, 1, "" },
        { "picked by hand: \"..\"", false, "<region> sample=..\\" + outside.get().getFileName() + "\\outside.wav", 1, "" },
        { "picked by hand: link to a file", false, "<region> sample=mine.wav", 1, "" },
        { "picked by hand: FIFO", false, "<region> sample=fifo.wav", -1, samplesNotFound },
        { "missing sample", false, "<region> sample=nothing.wav", -1, samplesNotFound },
        { "definition bomb", true, defineBomb(), -1, tooLarge },
        { "file over the size limit", false, "<region> sample=outside.wav\n" + juce::String::repeatedString ("/", 5 << 20), -1, tooLarge },
        { "binary garbage", true, garbage (64 << 10), -1, "No <region> with a sample found" },
    };

    for (const auto& c : cases)
    {
        // The next assertion confirms that this placement really makes PackFolder see a pack, or
        // not. Without it, a case could pass for the wrong reason.
        const auto sfz = (c.inPack ? pack : outside.get()).getChildFile ("instrument.sfz");
        ASSERT_TRUE (sfz.replaceWithText (c.text));
        ASSERT_EQ (PackFolder::packFolderOf (sfz).has_value(), c.inPack);

        // The same processor takes every case in turn. loadSfzIntoSampler returns the zone count,
        // or -1 when the load fails.
        EXPECT_EQ (processor.loadSfzIntoSampler (sfz), c.zones) << c.description;
        EXPECT_EQ (processor.sfzError, c.error) << c.description;
        // Besides the count, each zone of a pack file must point under the pack itself. This
        // covers cases like the one that climbs out and back in.
        if (c.inPack && c.zones > 0)
        {
            for (const auto& zone : processor.zones)
                EXPECT_TRUE (juce::File (zone.filePath).isAChildOf (pack)) << c.description << ": " << zone.filePath;
        }
    }
}

// A FIFO, a symlink that leads out of the pack, and a folder are each refused with the same error
// as a missing file, instead of being read.
TEST_F (SfzHostileInputTest, AnSfzThatIsNoRegularFileIsNotRead)
{
    makeFifo (pack.getChildFile ("fifo.sfz"));
    makeLink (pack.getChildFile ("link.sfz"), outside.child ("outside.sfz"));
    outside.child ("outside.sfz").replaceWithText ("<region> sample=outside.wav");

    for (const auto* name : { "fifo.sfz", "link.sfz", "samples" })
    {
        EXPECT_EQ (processor.loadSfzIntoSampler (pack.getChildFile (name)), -1) << name;
        EXPECT_EQ (processor.sfzError, "File not found") << name;
    }
}

// Uses an explicit Instruments folder. The pack is the first folder below it, and a loose file
// directly inside maps to the Instruments folder itself. The folder alone is in no pack, and
// neither is a sibling whose name merely starts the same way.
TEST (PackFolder, IsTheFirstFolderUnderTheInstrumentsFolder)
{
    const juce::File instruments ("/data/Ambrel/Instruments");
    const struct
    {
        const char* file;
        const char* pack; // nullptr: not in a pack
    } cases[] = {
        { "/data/Ambrel/Instruments/Piano/Piano.sfz", "/data/Ambrel/Instruments/Piano" },
        { "/data/Ambrel/Instruments/Piano/sub/deeper/x.sfz", "/data/Ambrel/Instruments/Piano" },
        { "/data/Ambrel/Instruments/loose.sfz", "/data/Ambrel/Instruments" }, // reaches the samples beside it
        { "/data/Ambrel/Instruments", nullptr },
        { "/data/Ambrel/InstrumentsX/Piano/x.sfz", nullptr },
        { "/home/user/x.sfz", nullptr },
    };
    for (const auto& c : cases)
    {
        const auto pack = PackFolder::packFolderOf (juce::File (c.file), instruments);
        EXPECT_EQ (pack.has_value(), c.pack != nullptr) << c.file;
        if (pack && c.pack != nullptr)
        {
            EXPECT_EQ (pack->getFullPathName(), c.pack) << c.file;
        }
    }
}
