/*
 * Tests AmbrelProcessor's SFZ import from parsing to sound. parseSfz turns a file into
 * SampleZones, and loadSfzIntoSampler puts them in the processor and switches it to Sampler mode;
 * the SampleLoader then reads the audio, which the tests wait for. The cases cover errors that
 * leave the processor as it was, key ranges and their widening, how opcodes map and clamp, opcodes
 * outside the subset, Windows-style and miscased paths, and the pitch of a rendered note. The
 * fixture writes a.wav into a temporary folder, and most SFZ texts are written beside it as
 * test.sfz.
 */
#include "engine/processor/AmbrelProcessor.h"
#include "engine/processor/ZoneXml.h"
#include "support/OfflineRender.h"
#include "support/Parameters.h"
#include "support/SampleFixtures.h"
#include "support/Signals.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace testing_support;

namespace
{
    // An installed drum kit at a fixed system path. The tests that use it need its .wav files to
    // exist on the machine.
    const juce::File rockKit ("/usr/share/hydrogen/data/drumkits/GMRockKit");
    constexpr double rate = 48000.0;

    // The key range and root of one zone, made comparable and printable so EXPECT_EQ can compare
    // whole vectors and show them on failure.
    struct Keys
    {
        int lo, hi, root;
        bool operator== (const Keys& other) const { return lo == other.lo && hi == other.hi && root == other.root; }
    };

    // Prints as lo..hi/root, for example 29..59/53.
    std::ostream& operator<< (std::ostream& stream, const Keys& keys)
    {
        return stream << keys.lo << ".." << keys.hi << "/" << keys.root;
    }

    std::vector<Keys> keysOf (const std::vector<SampleZone>& zones)
    {
        std::vector<Keys> keys;
        for (const auto& zone : zones)
            keys.push_back ({ zone.loKey, zone.hiKey, zone.rootNote });
        return keys;
    }

    void writeTone (const juce::File& file, double hz = 440.0, int numSamples = 4800)
    {
        file.getParentDirectory().createDirectory();
        writeWav (file, makeSine (hz, rate, numSamples, 0.5f), rate, 16);
    }

    juce::File writeText (const juce::File& file, const juce::String& text)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
        return file;
    }

    // The raw MODE parameter; after a successful sampler load it reads 1.
    float modeOf (AmbrelProcessor& processor) { return processor.parameters.getRawParameterValue ("MODE")->load(); }

    // True once the loader has an outcome for each zone and none is still pending. Tests poll it
    // with waitUntil, because the audio is read after loadSfzIntoSampler returns.
    bool loadFinished (const AmbrelProcessor& processor, size_t zoneCount)
    {
        const auto outcomes = processor.getSampleLoader().getOutcomes();
        return outcomes.size() == zoneCount
               && std::none_of (outcomes.begin(), outcomes.end(),
                                [] (SampleLoader::Outcome o) { return o == SampleLoader::Outcome::pending; });
    }

    class SfzImporterTest : public ::testing::Test
    {
    protected:
        // Every test gets its own folder holding a.wav (440 Hz, 4800 samples at 48 kHz), the
        // sample most texts name.
        SfzImporterTest() { writeTone (folder.child ("a.wav")); }

        // Parses the text as an SFZ file next to a.wav.
        bool parse (const juce::String& text, std::vector<SampleZone>& zones)
        {
            // Each call writes the same test.sfz, so a later call in one test overwrites the
            // earlier text.
            return processor.parseSfz (writeText (folder.child ("test.sfz"), text), zones);
        }

        std::vector<SampleZone> parsed (const juce::String& text)
        {
            std::vector<SampleZone> zones;
            // A refused parse fails the test and prints the text and the error. The zones are
            // returned either way.
            EXPECT_TRUE (parse (text, zones)) << text << ": " << processor.sfzError;
            return zones;
        }

        TempFolder folder;
        AmbrelProcessor processor;
    };
}

TEST_F (SfzImporterTest, FailuresReportTheirReasonAndChangeNothing)
{
    // One zone added by hand gives the failing imports something to leave alone; the loop compares
    // the zone count and MODE against this state.
    ASSERT_EQ (processor.addZoneFromFile (rockKit.getChildFile ("Kick-Hard.wav").getFullPathName(), 36, 36, 36), 0);
    const auto zonesBefore = processor.zones.size();
    const auto modeBefore = modeOf (processor);
    // Files with audio extensions but text inside, for the not-audio cases.
    for (const auto* name : { "text.wav", "text.mp3", "text.ogg", "text.flac" })
        writeText (folder.child (name), "words, not audio");

    const struct
    {
        const char* file;
        const char* text; // nullptr: the file is not written
        const char* error;
    } cases[] = {
        { "missing.sfz", nullptr, "File not found" },
        { "", nullptr, "File not found" }, // the folder itself
        { "empty.sfz", "", "Empty file" },
        { "nosample.sfz", "<region> key=60\n<group> sample=a.wav", "No <region> with a sample found" },
        { "missing-samples.sfz", "<region> sample=gone.wav\n<region> sample=a.wav sw_last=60", "Sample files not found next to the .sfz" },
        { "not-audio.sfz", "<region> sample=text.wav\n<region> sample=text.mp3\n<region> sample=text.ogg",
          "Sample files could not be read as audio" },
        { "not-audio-or-missing.sfz", "<region> sample=gone.wav\n<region> sample=text.flac", "Sample files could not be read as audio" },
        { "switches.sfz", "<region> sample=a.wav sw_last=60\n<region> sample=a.wav on_locc64=1", "No playable regions" },
        { "triggers.sfz", "<region> sample=a.wav trigger=first\n<region> sample=a.wav trigger=legato", "No playable regions" },
        { "keys.sfz", "<region> sample=a.wav lokey=-1\n<region> sample=a.wav hikey=-1", "No playable regions" },
        { "unterminated.sfz", "/* <region> sample=a.wav", "No <region> with a sample found" },
    };
    // Each case is checked against the state from before the loop. A case that changed anything
    // would therefore fail, and would also make every later case fail.
    for (const auto& c : cases)
    {
        const auto file = folder.child (c.file);
        if (c.text != nullptr)
            writeText (file, c.text);
        EXPECT_EQ (processor.loadSfzIntoSampler (file), -1) << c.file;
        EXPECT_EQ (processor.sfzError, c.error) << c.file;
        EXPECT_EQ (processor.zones.size(), zonesBefore) << c.file;
        EXPECT_EQ (modeOf (processor), modeBefore) << c.file;
        // The engine stays Synth, even though a zone was added by hand.
        EXPECT_EQ (processor.getCurrentEngine(), EngineMode::Synth) << c.file;
    }
}

// Each region whose sample does not open as audio is dropped and counted; what the import wanted is
// where it would look for it: the file that did not open, the deepest folder of a missing one's path.
TEST_F (SfzImporterTest, RegionsWhoseSamplesAreNotAudioAreDroppedAndCounted)
{
    writeText (folder.child ("Samples/text.wav"), "words, not audio");
    const auto zones = parsed ("<region> sample=Samples/text.wav key=60\n<region> sample=a.wav key=62\n"
                               "<region> sample=Samples\\text.wav key=64\n<region> sample=Samples/Later/b.wav key=66\n");
    // Only the a.wav region survives: two regions name a text file and one names a file that does
    // not exist.
    ASSERT_EQ (zones.size(), 1u);
    EXPECT_EQ (zones[0].rootNote, 62);
    // Both text.wav regions count, one written with / and one with \, so the count is per region,
    // not per file.
    EXPECT_EQ (processor.sfzSamples.unreadableFiles, 2);
    EXPECT_EQ (processor.sfzSamples.missingFiles, 1);
    // The two text.wav mentions give a single entry, because this is a set.
    const std::set<juce::String> places { folder.child ("Samples/text.wav").getFullPathName(), folder.child ("Samples").getFullPathName() };
    EXPECT_EQ (processor.sfzSamples.placesToWatch, places);
}

// Worked examples from the table. 48..59 with root 53 becomes 29..59, which is 24 below the root.
// 60..72 with root 66 becomes 60..96, which is 30 above it. A lone key=60 region is not widened,
// and a region with no usable key spans 0..127 with root 63.
TEST_F (SfzImporterTest, KeyRangesAreReadAndTheOuterOnesWidened)
{
    const struct
    {
        const char* text;
        std::vector<Keys> keys;
    } cases[] = {
        { "<region> key=60 sample=a.wav", { { 60, 60, 60 } } },
        { "<region> lokey=48 hikey=59 pitch_keycenter=53 sample=a.wav\n"
          "<region> lokey=60 hikey=72 pitch_keycenter=66 sample=a.wav",
          { { 29, 59, 53 }, { 60, 96, 66 } } },
        { "<region> sample=a.wav", { { 0, 127, 63 } } },
        { "<region> key=-1 sample=a.wav", { { 0, 127, 63 } } },
        { "<region> lokey=-1 sample=a.wav\n<region> key=40 sample=a.wav", { { 40, 40, 40 } } },
        { "<region> lokey=c4 hikey=e#4 pitchkeycenter=bb3 sample=a.wav", { { 34, 88, 58 } } },
        { "<region> key=C-1 sample=a.wav\n<region> key=g9 sample=a.wav", { { 0, 0, 0 }, { 127, 127, 127 } } },
        { "<region> lokey=80 hikey=40 sample=a.wav", { { 80, 80, 60 } } },
        { "#define $LO 36\n#define $K 1\n#define $K10 70\n<region> lokey=$LO hikey=$K10 sample=a.wav",
          { { 29, 83, 53 } } },
        { "<region> lokey=1099511627776 hikey=-1099511627776 sample=a.wav", {} },
        { "<region> lokey=1099511627776 sample=a.wav", { { 127, 127, 127 } } },
    };
    // The result of parse is ignored, so the case that expects no zones passes on an empty vector,
    // whether or not parsing reports failure.
    for (const auto& c : cases)
    {
        std::vector<SampleZone> zones;
        parse (c.text, zones);
        EXPECT_EQ (keysOf (zones), c.keys) << c.text;
    }
}

TEST_F (SfzImporterTest, RegionOpcodesSetTheZoneFields)
{
    const auto zones = parsed ("<group> volume=-6 pan=150 lovel=0 hivel=500 trigger=release\n"
                               "<region> sample=a.wav seq_length=4 seq_position=3 offset=-20 transpose=-1 pitch=7\n"
                               "<region> sample=a.wav volume=-100 pan=-30 lovel=64 hivel=10 trigger=attack tune=12 pitch=99"
                               " xfin_lovel=10 xfin_hivel=300 loop_start=100 loop_end=50 loop_mode=loop_continuous\n"
                               "<region> sample=a.wav trigger=first\n"
                               "<region> sample=a.wav loop_start=0 loopend=5000 offset=2147483648 transpose=99999999\n"
                               "<region> sample=a.wav loopstart=10 loop_end=20 LOOPMODE=Loop_Sustain\n"
                               "<region> sample=a.wav loop_start=10 loop_end=20 loop_mode=one_shot\n"
                               "<region> sample=a.wav loop_start=10 loop_end=20 loop_mode=backward\n");
    // Seven regions, less the trigger=first one, which the triggers case above also drops.
    ASSERT_EQ (zones.size(), 6u);

    // The group's opcodes reach this zone. volume -6 dB gives a gain of 10^(-6/20) ≈ 0.501, pan
    // 150 clamps to 1.0, and velocities 0..500 clamp to 1..127. The tune of -93 is transpose -1
    // (-100 cents) plus pitch 7, and offset -20 is raised to 0.
    const auto& group = zones[0];
    EXPECT_EQ (group.name, "a");
    EXPECT_EQ (group.filePath, folder.child ("a.wav").getFullPathName());
    EXPECT_FALSE (group.normalize);
    EXPECT_NEAR (group.gain, 0.501f, 0.001f);
    EXPECT_EQ (group.pan, 1.0f);
    EXPECT_EQ (group.loVel, 1);
    EXPECT_EQ (group.hiVel, 127);
    EXPECT_TRUE (group.release);
    EXPECT_EQ (group.seqLen, 4);
    EXPECT_EQ (group.seqPos, 3);
    EXPECT_EQ (group.offset, 0);
    EXPECT_EQ (group.tune, -93);

    // volume=-100 gives a gain of exactly 0, and pan -30 reads as -0.3. hivel 10, below lovel 64,
    // is raised to 64. When tune is written it wins over pitch, giving 12, not 99.
    const auto& second = zones[1];
    EXPECT_EQ (second.gain, 0.0f);
    EXPECT_EQ (second.pan, -0.3f);
    EXPECT_EQ (second.loVel, 64);
    EXPECT_EQ (second.hiVel, 64);
    EXPECT_FALSE (second.release);
    EXPECT_EQ (second.tune, 12);
    EXPECT_EQ (second.xfinLo, 10);
    EXPECT_EQ (second.xfinHi, 300);
    EXPECT_EQ (second.loopMode, 0); // the loop's start is not before its end

    // loop_start 0 with loopend 5000 is a forward loop, mode 1. offset 2147483648 saturates to
    // INT_MAX, and so does transpose 99999999 once it is turned into cents.
    EXPECT_EQ (zones[2].loopMode, 1);
    EXPECT_EQ (zones[2].loopEnd, 5000);
    EXPECT_EQ (zones[2].offset, 2147483647);
    EXPECT_EQ (zones[2].tune, 2147483647); // clamped, not overflowed
    // loopstart without the underscore is read, and LOOPMODE=Loop_Sustain reads as mode 2 despite
    // its case. one_shot and backward both give mode 0.
    EXPECT_EQ (zones[3].loopMode, 2);
    EXPECT_EQ (zones[3].loopStart, 10);
    EXPECT_EQ (zones[4].loopMode, 0);
    EXPECT_EQ (zones[5].loopMode, 0);
}

// What the README names as ignored leaves the zone as the region without it makes; only a root note
// written as "sample" reads (as note 0), and a one-shot loop mode reads as no loop.
TEST_F (SfzImporterTest, OpcodesOutsideTheSubsetChangeNothing)
{
    // Zones are compared through their XML form, so every field ZoneXml writes is compared without
    // listing them.
    const auto asXml = [] (const std::vector<SampleZone>& zones)
    {
        juce::XmlElement parent ("P");
        ZoneXml::writeZones (parent, zones);
        return parent.toString();
    };
    // The baseline every line of ignored opcodes must reproduce. Its forward loop, mode 1, shows
    // that the loop opcodes it shares with them are read.
    const auto plain = parsed ("<region> sample=a.wav key=60 loop_start=10 loop_end=4000\n");
    ASSERT_EQ (plain.size(), 1u);
    ASSERT_EQ (plain[0].loopMode, 1);

    const char* ignored[] = {
        "ampeg_attack=0.5 ampeg_decay=1 ampeg_sustain=20 ampeg_release=4 ampeg_hold=1 ampeg_delay=1",
        "amp_veltrack=0 amp_velcurve_127=1", "end=100", "pitch_keytrack=0", "group=1 off_by=1",
        "cutoff=300 resonance=6 fil_type=hpf_2p fil_veltrack=1200 fileg_depth=1200", "octave_offset=1 note_offset=12",
        "lorand=0.5 hirand=1",
    };
    for (const auto* opcodes : ignored)
        EXPECT_EQ (asXml (parsed ("<region> sample=a.wav key=60 loop_start=10 loop_end=4000 " + juce::String (opcodes) + "\n")),
                   asXml (plain)) << opcodes;

    const auto sampleKey = parsed ("<region> sample=a.wav lokey=50 hikey=70 pitch_keycenter=sample\n");
    ASSERT_EQ (sampleKey.size(), 1u);
    EXPECT_EQ (sampleKey[0].rootNote, 0);
    const auto oneShot = parsed ("<region> sample=a.wav key=60 loop_start=10 loop_end=4000 loop_mode=one_shot\n");
    ASSERT_EQ (oneShot.size(), 1u);
    EXPECT_EQ (oneShot[0].loopMode, 0);
}

TEST_F (SfzImporterTest, SamplePathsWrittenOnWindowsAreFound)
{
    writeTone (folder.child ("My Piano/C4 soft.wav"));
    // On disk the file is Kick.Wav, but the text names samples\DRUMS\kick.wav, so lookup must
    // match folders and the file regardless of case.
    writeTone (folder.child ("Samples/Drums/Kick.Wav"));
    writeTone (folder.child ("shared/samples/pad.wav"));
    // Two entries that differ only in case, for the exact-match check at the end.
    writeTone (folder.child ("Case/x.wav"));
    writeTone (folder.child ("case/X.WAV"));

    const auto zones = parsed ("<region> sample=My Piano\\C4 soft.wav\n"
                               "<region> sample=samples\\DRUMS\\kick.wav\n"
                               "<region> sample=./Samples/./Drums/Kick.Wav\n");
    ASSERT_EQ (zones.size(), 3u);
    EXPECT_EQ (zones[0].filePath, folder.child ("My Piano/C4 soft.wav").getFullPathName());
    EXPECT_EQ (zones[0].name, "C4 soft");
    EXPECT_EQ (zones[1].filePath, folder.child ("Samples/Drums/Kick.Wav").getFullPathName()); // the name on disk
    EXPECT_EQ (zones[1].name, "Kick");
    // The ./ segments drop out, so this path reaches the same file as the miscased one.
    EXPECT_EQ (zones[2].filePath, zones[1].filePath);

    // The default path comes after the regions and still applies; it leads out of the instrument's
    // folder, which a file picked by hand may do.
    const auto inSubFolder = writeText (folder.child ("shared/instrument/piano.sfz"),
                                        "<region> sample=pad.wav\n<control> default_path=..\\SAMPLES\\\n");
    std::vector<SampleZone> fromSubFolder;
    ASSERT_TRUE (processor.parseSfz (inSubFolder, fromSubFolder)) << processor.sfzError;
    ASSERT_EQ (fromSubFolder.size(), 1u);
    EXPECT_EQ (fromSubFolder[0].filePath, folder.child ("shared/samples/pad.wav").getFullPathName());

    // Two files that differ only in case: the one written exactly wins, else one of them, always the same.
    const auto exact = parsed ("<region> sample=case\\X.WAV");
    EXPECT_EQ (exact[0].filePath, folder.child ("case/X.WAV").getFullPathName());
    const auto either = parsed ("<region> sample=CASE\\x.wav");
    EXPECT_EQ (either[0].filePath, parsed ("<region> sample=CASE\\x.wav")[0].filePath);
}

TEST_F (SfzImporterTest, AnInstrumentOverKitSamplesLoadsIntoTheSamplerMode)
{
    // Each region's sample name is joined to default_path, an absolute folder that lies apart from
    // the SFZ's own folder.
    const auto sfz = writeText (folder.child ("kit.sfz"),
                                "<control> default_path=" + rockKit.getFullPathName() + "/\n"
                                "<group> lovel=1 hivel=127\n"
                                "<region> key=36 sample=Kick-Hard.wav\n"
                                "<region> key=38 sample=Snare-Hard.wav\n"
                                "<region> key=42 sample=HatClosed-Hard.wav\n"
                                "<region> key=46 sample=HatOpen-Hard.wav\n");
    // Success returns the zone count, clears sfzError, and switches both the engine and the MODE
    // parameter to the sampler.
    EXPECT_EQ (processor.loadSfzIntoSampler (sfz), 4);
    EXPECT_EQ (processor.sfzError, "");
    EXPECT_EQ (processor.getCurrentEngine(), EngineMode::Sampler);
    EXPECT_EQ (modeOf (processor), 1.0f);
    ASSERT_EQ (processor.zones.size(), 4u);
    EXPECT_EQ (processor.zones[0].loKey, 12); // 36 - 24
    EXPECT_EQ (processor.zones[3].hiKey, 76); // 46 + 30
    // The zones exist at once, but their audio is read afterwards. The test waits until every
    // outcome is settled, then requires each one to be loaded.
    ASSERT_TRUE (waitUntil ([this] { return loadFinished (processor, 4); }));
    for (const auto outcome : processor.getSampleLoader().getOutcomes())
        EXPECT_EQ (outcome, SampleLoader::Outcome::loaded);
}

TEST_F (SfzImporterTest, ALoadedInstrumentPlaysAtThePitchOfItsKeys)
{
    // Two seconds of 440 Hz, so the sample outlasts each 24000-sample render.
    writeTone (folder.child ("tone.wav"), 440.0, (int) rate * 2);
    const auto sfz = writeText (folder.child ("tone.sfz"), "<region> lokey=60 hikey=80 pitch_keycenter=69 sample=tone.wav");
    ASSERT_EQ (processor.loadSfzIntoSampler (sfz), 1);
    ASSERT_TRUE (waitUntil ([this] { return loadFinished (processor, 1); }));
    // Prepared after the load, at the rate and with the 480-sample block that the renders use.
    processor.prepareToPlay (rate, 480);

    // Root 69 plays the file's own 440 Hz. 81 is an octave up (880) and 57 an octave down (220).
    // Both lie outside the written 60..80, so they sound only because the single region's range is
    // widened.
    for (const auto& [note, hz] : { std::pair { 69, 440.0 }, std::pair { 81, 880.0 }, std::pair { 57, 220.0 } })
    {
        processor.resetRequested = true; // the last note's release tail would blur the measurement
        // The note starts in the first block and stops at 19200, that is 0.4 s in. The measured
        // window, 4800..9600, lies well inside the held note.
        const auto result = renderOffline (processor, 2, 24000, 480, [note = note] (juce::MidiBuffer& midi, int start, int)
        {
            if (start == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, 1.0f), 0);
            if (start == 19200)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        });
        // The peak check comes first, so a silent render fails plainly instead of as a wrong
        // frequency. The pitch must then be within 0.5%.
        EXPECT_GT (peakOf (result.audio, 4800, 9600), 0.01f) << note;
        EXPECT_NEAR (measureFrequency (result.audio, 0, 4800, 9600, rate), hz, hz * 0.005) << note;
    }
}
