/*
 * Tests that loading a folder as a drum kit into AmbrelProcessor builds note-keyed sample zones,
 * and that importing a downloaded DrumGizmo kit writes a preset without changing what plays. Zones
 * come from a kit file when it maps anything, and otherwise from the loose samples. The fixture's
 * load helper calls loadDrumKit, which fills the mapped and skipped counts, and returns a copy of
 * the processor's zones. The helpers reduce zones to note-to-file-name maps, wait for the sample
 * loader, and compare rendered audio with the source samples by correlation. Some tests read
 * Hydrogen's installed kits, so they need that data on the machine.
 */
#include "content/DrumGizmoFixture.h"
#include "content/DrumGizmoKit.h"
#include "content/PackDownload.h"
#include "engine/processor/AmbrelProcessor.h"
#include "platform/ChildProcessRunner.h"
#include "presets/PresetFolder.h"
#include "support/LocalHttpServer.h"
#include "support/Mp3Fixtures.h"
#include "support/OfflineRender.h"
#include "support/Parameters.h"
#include "support/SampleFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sys/stat.h>

using namespace drumgizmo_fixture;
using testing_support::waitUntil;

namespace
{
    // Hydrogen's system drumkit folder: the tests that read it expect its GMRockKit and
    // TR808EmulationKit folders to exist.
    const juce::File hydrogenKits ("/usr/share/hydrogen/data/drumkits");

    // When two zones share a root note, the later one overwrites the earlier, so the map keeps one
    // file name per note.
    std::map<int, juce::String> fileNamesByNote (const std::vector<SampleZone>& zones)
    {
        std::map<int, juce::String> names;
        for (const auto& zone : zones)
            names[zone.rootNote] = juce::File (zone.filePath).getFileName();
        return names;
    }

    // The atomic holds the parameter's plain value, not the 0 to 1 normalised one, so MODE
    // compares against 2.0f directly.
    float valueOf (AmbrelProcessor& processor, const char* id)
    {
        return processor.parameters.getRawParameterValue (id)->load();
    }

    // The samples run at 44100 Hz, so 4410 frames are the 100 ms named here.
    constexpr int window = 4410; // 100 ms at the samples' rate
    // The onset search covers -200 to +200 samples, about ±4.5 ms at 44.1 kHz.
    constexpr int maxLag = 200;

    // Normalised correlation of two windows: 1 when one is the other scaled.
    double correlation (const float* x, const float* y)
    {
        double xy = 0.0, xx = 0.0, yy = 0.0;
        for (int i = 0; i < window; ++i)
        {
            xy += (double) x[i] * y[i];
            xx += (double) x[i] * x[i];
            yy += (double) y[i] * y[i];
        }
        // A silent window gives 0 rather than dividing by zero. For example, y = -2x gives xy =
        // -2·xx and yy = 4·xx, so the result is -2xx / (2xx) = -1.
        return xx > 0.0 && yy > 0.0 ? xy / std::sqrt (xx * yy) : 0.0;
    }

    // Checking the count first keeps an empty outcome list, seen before any loading has begun,
    // from passing as finished.
    bool loadFinished (const AmbrelProcessor& processor, size_t zoneCount)
    {
        const auto outcomes = processor.getSampleLoader().getOutcomes();
        return outcomes.size() == zoneCount
               && std::none_of (outcomes.begin(), outcomes.end(),
                                [] (SampleLoader::Outcome o) { return o == SampleLoader::Outcome::pending; });
    }

    // A kit of kick, snare and closed hat from GMRockKit, as DrumGizmo would describe it.
    void writeRockKit (const juce::File& folder)
    {
        for (const auto* name : { "Kick-Hard", "Snare-Hard", "HatClosed-Hard" })
            copyRockKitSample (juce::String (name) + ".wav", folder.getChildFile ("pieces/samples/" + juce::String (name) + ".wav"));
        // Each instrument points at the kit's "pieces" folder, where the three samples were copied
        // just above.
        writeKit (folder.getChildFile ("Rock.xml"), { simpleInstrument ("Kick-Hard", "pieces"),
                                                       simpleInstrument ("Snare-Hard", "pieces"),
                                                       simpleInstrument ("HatClosed-Hard", "pieces") });
    }

    // The lambda runs synchronously, so the difference is the wall time of that call alone, in
    // milliseconds.
    double millisecondsTaken (const std::function<void()>& work)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        work();
        return juce::Time::getMillisecondCounterHiRes() - start;
    }

    class DrumKitLoaderTest : public ::testing::Test
    {
    protected:
        // loadDrumKit writes both counters by reference. The result is a copy of the zones taken
        // right after the call.
        std::vector<SampleZone> load (const juce::File& folder)
        {
            processor.loadDrumKit (folder.getFullPathName(), mapped, skipped);
            return processor.zones;
        }

        AmbrelProcessor processor;
        TempFolder temp;
        // These start at -1 so an assertion can tell that loadDrumKit actually wrote them.
        int mapped = -1, skipped = -1;
    };
}

TEST_F (DrumKitLoaderTest, AHydrogenKitFolderLoadsItsSamples)
{
    // ATTACK is set to 2.0 first so that the 0.001 checked later shows the kit load reset it.
    testing_support::setRawParameter (processor.parameters, "ATTACK", 2.0f);
    const auto rock = fileNamesByNote (load (hydrogenKits.getChildFile ("GMRockKit")));

    // Its drumkit.xml is Hydrogen's, not a DrumGizmo kit: the loose samples make the kit, the first
    // file (by path, case ignored) of a note winning.
    EXPECT_EQ (mapped + skipped, 86);
    // Mapped equals the count of distinct notes, so no two mapped files share a note.
    EXPECT_EQ (mapped, (int) rock.size());
    EXPECT_EQ (rock.at (36), "Kick-Hard.wav");
    EXPECT_EQ (rock.at (37), "SideStick-Hard.wav");
    EXPECT_EQ (rock.at (38), "Snare-Hard.wav");
    EXPECT_EQ (rock.at (39), "HandClap.wav");
    EXPECT_EQ (rock.at (42), "HatClosed-Hard.wav");
    EXPECT_EQ (rock.at (47), "Tom1-Hard.wav");
    EXPECT_EQ (rock.at (49), "Crash-Hard.wav");
    EXPECT_EQ (rock.at (51), "24Ride-1.wav");
    EXPECT_EQ (rock.at (53), "Bell-Hard.wav");
    EXPECT_EQ (valueOf (processor, "MODE"), 2.0f);
    EXPECT_EQ (valueOf (processor, "ATTACK"), 0.001f);

    const auto eightOhEight = fileNamesByNote (load (hydrogenKits.getChildFile ("TR808EmulationKit")));
    // TR808EmulationKit gives 16 candidate files in all, mapped plus skipped.
    EXPECT_EQ (mapped + skipped, 16);
    EXPECT_EQ (eightOhEight.at (35), "808_Clave.flac"); // "808" names the sub kick before anything else
    EXPECT_EQ (eightOhEight.at (38), "808_Snare_1.flac");
    EXPECT_EQ (eightOhEight.at (39), "808_Clap.flac");
    EXPECT_EQ (eightOhEight.at (49), "808_Cymbal.flac");
}

TEST_F (DrumKitLoaderTest, AKitFileBeatsLooseSamplesUnlessItMapsNothing)
{
    const auto both = temp.child ("folders/both");
    writeRockKit (both);
    copyRockKitSample ("Crash-Hard.wav", both.getChildFile ("loose/Crash.wav"));
    // The kit file maps three pieces, so the loose Crash.wav is ignored and not even counted as
    // skipped.
    const auto kit = fileNamesByNote (load (both));
    EXPECT_EQ (kit, (std::map<int, juce::String> { { 36, "Kick-Hard.wav" }, { 38, "Snare-Hard.wav" }, { 42, "HatClosed-Hard.wav" } }));
    EXPECT_EQ (mapped, 3);
    EXPECT_EQ (skipped, 0);

    const auto foreign = temp.child ("folders/foreign");
    // A kit whose only instrument is a gong maps nothing, so loading falls back to the loose
    // samples and the crash takes note 49.
    writeKit (foreign.getChildFile ("drumkit.xml"), { { "Gong", "gong.xml", {}, {} } });
    copyRockKitSample ("Crash-Hard.wav", foreign.getChildFile ("loose/Crash.wav"));
    EXPECT_EQ (fileNamesByNote (load (foreign)), (std::map<int, juce::String> { { 49, "Crash.wav" } }));
    EXPECT_EQ (mapped, 1);

    const auto fifo = temp.child ("folders/fifo");
    // The drumkit.xml created below is a FIFO, not a file. The expected map shows that the loader
    // passes it over and uses the loose Kick.wav.
    fifo.createDirectory();
    ::mkfifo (fifo.getChildFile ("drumkit.xml").getFullPathName().toRawUTF8(), 0600);
    copyRockKitSample ("Kick-Hard.wav", fifo.getChildFile ("Kick.wav"));
    EXPECT_EQ (fileNamesByNote (load (fifo)), (std::map<int, juce::String> { { 36, "Kick.wav" } }));
}

TEST_F (DrumKitLoaderTest, AKitFileMayReachAnywhereInsideTheChosenFolder)
{
    // Packs often keep the kit file in a folder of its own beside the instruments.
    const auto folder = temp.child ("folders/pack");
    copyRockKitSample ("Kick-Hard.wav", folder.getChildFile ("pieces/samples/Thing.wav"));
    // The instrument path "../pieces" is relative to kits/, so it resolves to folder/pieces, which
    // is still inside the folder passed to load.
    auto kick = simpleInstrument ("Thing", "../pieces");
    kick.name = "Kick";
    writeKit (folder.getChildFile ("kits/drumkit.xml"), { kick });

    int kitMapped = 0, kitSkipped = 0;
    // Parsed on its own, the kit reaches above its own folder and yields no zones. Loading from
    // the pack folder accepts the same path.
    EXPECT_TRUE (parseDrumGizmoKit (folder.getChildFile ("kits/drumkit.xml"), processor.formatManager, kitMapped, kitSkipped).empty());
    const auto zones = load (folder);
    ASSERT_EQ (zones.size(), 1u);
    EXPECT_EQ (zones[0].name, "Kick"); // the kit's instrument, not the loose file "Thing"
    EXPECT_EQ (zones[0].rootNote, 36);
    EXPECT_EQ (mapped, 1);
}

TEST_F (DrumKitLoaderTest, FoldersThatGiveNoKitLeaveTheUsersKit)
{
    const auto kit = load (hydrogenKits.getChildFile ("GMRockKit"));
    ASSERT_FALSE (kit.empty());

    // This path is never created. A non-folder leaves the loaded zones untouched but still zeroes
    // mapped.
    load (temp.child ("missing"));
    EXPECT_EQ (processor.zones.size(), kit.size()); // not a folder: nothing happens
    EXPECT_EQ (mapped, 0);

    const auto empty = temp.child ("folders/empty");
    empty.createDirectory();
    // An empty folder also keeps the previous kit, with both counts zero.
    EXPECT_EQ (load (empty).size(), kit.size());
    EXPECT_EQ (mapped, 0);
    EXPECT_EQ (skipped, 0);
}

// A file the sample reader cannot open takes no pad: it is skipped and counted as not audio, and the
// note it would have taken stays free for a later file.
TEST_F (DrumKitLoaderTest, FilesThatAreNotAudioTakeNoPad)
{
    struct File
    {
        const char* path;
        const char* text; // written as the file's content; nullptr: a sample in the format its extension names
        int frames = 4410; // the sample's length
    };
    struct Case
    {
        const char* what;
        std::vector<File> files;
        std::map<int, juce::String> kit;
        // skipped counts every file passed over, and notAudio counts only those the reader could
        // not open. The duplicate case gives 1 and 0.
        int skipped, notAudio;
    };
    // Trace for "a later kick takes the pad": a/Kick.wav is text and counts as skipped and not
    // audio, so b/Kick.wav still takes note 36.
    const Case cases[] = {
        { "a text kick beside a real snare", { { "kick.wav", "kick" }, { "snare.wav", nullptr } }, { { 38, "snare.wav" } }, 1, 1 },
        { "a RIFF that holds no wave", { { "Kick.wav", nullptr }, { "Snare.wav", "RIFF, but no wave follows" } },
          { { 36, "Kick.wav" } }, 1, 1 },
        { "text named Ogg and MP3", { { "Hat.ogg", "OggS" }, { "Crash.mp3", "ID3" }, { "Kick.wav", nullptr } },
          { { 36, "Kick.wav" } }, 2, 2 },
        { "a later kick takes the pad", { { "a/Kick.wav", "kick" }, { "b/Kick.wav", nullptr } }, { { 36, "Kick.wav" } }, 1, 1 },
        { "compressed samples open", { { "Kick.ogg", nullptr }, { "Snare.mp3", nullptr }, { "HatClosed.flac", nullptr } },
          { { 36, "Kick.ogg" }, { 38, "Snare.mp3" }, { 42, "HatClosed.flac" } }, 0, 0 },
        { "compressed files of headers alone", { { "Ride.ogg", nullptr, 0 }, { "Crash.mp3", nullptr, 0 }, { "Kick.wav", nullptr } },
          { { 36, "Kick.wav" } }, 2, 2 },
        { "a duplicate is skipped, not counted as not audio", { { "Kick.wav", nullptr }, { "Kick_2.wav", nullptr } },
          { { 36, "Kick.wav" } }, 1, 0 },
    };

    int number = 0;
    for (const auto& c : cases)
    {
        // Each case gets its own folder, case1 to case7, so files from earlier cases cannot join a
        // later kit.
        const auto folder = temp.child ("folders/case" + juce::String (++number));
        for (const auto& file : c.files)
        {
            const auto target = folder.getChildFile (file.path);
            target.getParentDirectory().createDirectory();
            // A 200 Hz sine of file.frames frames at 44.1 kHz. Zero frames leaves files that hold
            // their format headers alone.
            const auto hit = testing_support::makeSine (200.0, 44100.0, file.frames);
            if (file.text != nullptr)
                target.replaceWithText (file.text);
            else if (target.hasFileExtension ("ogg"))
                testing_support::writeOgg (target, hit, 44100.0);
            else if (target.hasFileExtension ("mp3"))
                testing_support::writeMp3 (target, hit, 44100);
            else if (target.hasFileExtension ("flac"))
                testing_support::writeFlac (target, hit, 44100.0);
            else
                testing_support::writeWav (target, hit, 44100.0);
        }
        int notAudio = -1;
        // The fourth argument receives the count of files the reader could not open.
        processor.loadDrumKit (folder.getFullPathName(), mapped, skipped, &notAudio);
        EXPECT_EQ (fileNamesByNote (processor.zones), c.kit) << c.what;
        EXPECT_EQ (mapped, (int) c.kit.size()) << c.what;
        EXPECT_EQ (skipped, c.skipped) << c.what;
        EXPECT_EQ (notAudio, c.notAudio) << c.what;
    }
    // Only the last case's kit, a single Kick.wav, is still loaded, so exactly one outcome should
    // settle to loaded.
    ASSERT_TRUE (waitUntil ([this] { return loadFinished (processor, 1); }));
    EXPECT_EQ (processor.getSampleLoader().getOutcomes(), std::vector<SampleLoader::Outcome> { SampleLoader::Outcome::loaded });

    // Nothing but text: no kit, and the user's kit stays.
    const auto junk = temp.child ("folders/junk");
    junk.createDirectory();
    for (const auto* name : { "kick.wav", "snare.wav" })
        junk.getChildFile (name).replaceWithText ("junk");
    int notAudio = -1;
    processor.loadDrumKit (junk.getFullPathName(), mapped, skipped, &notAudio);
    // The junk folder maps nothing, so the zones of the last case, Kick.wav at 36, remain.
    EXPECT_EQ (fileNamesByNote (processor.zones), (std::map<int, juce::String> { { 36, "Kick.wav" } }));
    EXPECT_EQ (mapped, 0);
    EXPECT_EQ (skipped, 2);
    EXPECT_EQ (notAudio, 2);
}

TEST_F (DrumKitLoaderTest, ALoadedKitPlaysKickSnareAndHatAtTheirNotes)
{
    constexpr double rate = 44100.0; // the samples' own rate: played at their root, they come out unchanged
    const auto folder = temp.child ("folders/rock");
    writeRockKit (folder);
    // Prepares the processor at the samples' own rate and a 512-sample block before loading.
    processor.prepareToPlay (rate, 512);
    load (folder);
    // Rendering waits until all three samples have left the pending state.
    ASSERT_TRUE (waitUntil ([this] { return loadFinished (processor, 3); }));

    struct Hit
    {
        int note;
        int startSample;
        const char* file;
    };
    // The onsets lie about 49000 samples apart, far more than a window plus the largest lag, so
    // each window sees only its own hit.
    const Hit hits[] = { { 36, 1000, "Kick-Hard.wav" }, { 38, 50000, "Snare-Hard.wav" }, { 42, 100000, "HatClosed-Hard.wav" } };
    // Renders 130000 samples in 512-sample blocks. Each note-on lands at its offset within the
    // block holding its start sample. For example, 50000 falls in the block starting at 49664, at
    // offset 336.
    const auto result = testing_support::renderOffline (processor, 2, 130000, 512, [&] (juce::MidiBuffer& midi, int start, int size)
    {
        for (const auto& hit : hits)
            if (hit.startSample >= start && hit.startSample < start + size)
                midi.addEvent (juce::MidiMessage::noteOn (1, hit.note, 1.0f), hit.startSample - start);
    });
    ASSERT_TRUE (result.allFinite);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto* out = result.audio.getReadPointer (0);
    for (const auto& hit : hits)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (
            formats.createReaderFor (folder.getChildFile ("pieces/samples").getChildFile (hit.file)));
        ASSERT_NE (reader, nullptr);
        juce::AudioBuffer<float> original (1, window);
        // Reads the first 4410 frames of the source sample into channel 0 of a one-channel buffer.
        reader->read (&original, 0, window, 0, true, false);

        // Silence before the note; from the note on, the output is this note's sample, in time.
        EXPECT_LT (testing_support::peakOf (result.audio, hit.startSample - 400, 400), 1.0e-4f) << hit.file;
        int bestLag = 0;
        double best = -1.0;
        // Searches every lag from -200 to 200 for the best correlation. A lag of 0 means the note
        // sounds exactly at its scheduled sample.
        for (int lag = -maxLag; lag <= maxLag; ++lag)
            if (const auto c = correlation (original.getReadPointer (0), out + hit.startSample + lag); c > best)
            {
                best = c;
                bestLag = lag;
            }
        EXPECT_EQ (bestLag, 0) << hit.file;
        // A correlation above 0.95 means the output matches the source closely; 1.0 would be the
        // source only rescaled.
        EXPECT_GT (best, 0.95) << hit.file;
    }
}

TEST_F (DrumKitLoaderTest, ImportingADownloadedKitWritesAProtectedPresetAndKeepsTheUsersSound)
{
    writeRockKit (AmbrelProcessor::getInstrumentsFolder().getChildFile ("RockPack/kit"));
    testing_support::setRawParameter (processor.parameters, "GAIN", 0.3f);
    testing_support::setRawParameter (processor.parameters, "REVERB_MIX", 0.4f);
    // A user zone plus the earlier GAIN and REVERB_MIX settings give a state that the import must
    // leave as it is.
    processor.addZoneFromFile (hydrogenKits.getChildFile ("GMRockKit/Crash-Hard.wav").getFullPathName(), 60, 72, 60);
    processor.presetManager.currentPresetName = "Lead - Mine";

    juce::MemoryBlock before, after;
    processor.getStateInformation (before);
    // An empty string means success. Failures return a reason, as the later tests check.
    EXPECT_EQ (processor.importDrumGizmoKit ("RockPack", "Rock Pack", false, "https://example.org/rock.zip"), "");
    processor.getStateInformation (after);
    // The serialised state is byte-for-byte the same, so the import changed no zone, parameter or
    // other saved state.
    EXPECT_EQ (after, before);
    EXPECT_EQ (processor.presetManager.currentPresetName, juce::String ("Lead - Mine"));

    const auto preset = PresetManager::getPresetsFolder().getChildFile ("Drums - Rock Pack.xml");
    ASSERT_TRUE (preset.existsAsFile());
    const auto info = processor.presetManager.getPresetInfo ("Drums - Rock Pack");
    EXPECT_EQ (info.mode, 2);
    EXPECT_TRUE (info.isProtected);
    EXPECT_FALSE (info.distributable);
    EXPECT_EQ (info.source, "https://example.org/rock.zip");
    const auto xml = juce::parseXML (preset);
    ASSERT_NE (xml, nullptr);
    // The preset holds one zone for each of the kit's three instruments.
    EXPECT_EQ (xml->getChildByName ("SAMPLER_ZONES")->getNumChildElements(), 3);

    // Written once: a second import leaves the file as it is.
    preset.replaceWithText ("<Parameters/>");
    // The preset already exists, so this call succeeds without rewriting it.
    EXPECT_EQ (processor.importDrumGizmoKit ("RockPack", "Rock Pack", true, {}), "");
    EXPECT_EQ (preset.loadFileAsString(), "<Parameters/>");
}

// A kit holds no SFZ: its finished import is what makes the panel show it as installed.
TEST_F (DrumKitLoaderTest, AnImportedKitCountsAsInstalled)
{
    const auto instruments = AmbrelProcessor::getInstrumentsFolder();
    writeRockKit (instruments.getChildFile ("RockPack/kit"));
    writeKit (instruments.getChildFile ("Gongs/drumkit.xml"), { { "Gong", "gong.xml", {}, {} } });
    // As a whole download leaves them.
    for (const auto* pack : { "RockPack", "Gongs" })
        instruments.getChildFile (pack).getChildFile (PackDownload::installedMarker).create();
    // The download marker alone does not count as installed before the kit import has run.
    EXPECT_FALSE (AmbrelProcessor::isPackInstalled ("RockPack"));

    EXPECT_EQ (processor.importDrumGizmoKit ("RockPack", "Rock Pack", true, {}), "");
    EXPECT_TRUE (AmbrelProcessor::isPackInstalled ("RockPack"));

    // Its preset already written, a kit downloaded again is still marked.
    instruments.getChildFile ("RockPack/" + PackDownload::kitImportedMarker).deleteFile();
    // With the kit-imported marker gone and the preset already written, the import still succeeds
    // and restores the installed state.
    EXPECT_EQ (processor.importDrumGizmoKit ("RockPack", "Rock Pack", true, {}), "");
    EXPECT_TRUE (AmbrelProcessor::isPackInstalled ("RockPack"));

    // Gongs maps no instrument, so its import fails and the pack stays uninstalled.
    EXPECT_NE (processor.importDrumGizmoKit ("Gongs", "Gongs", true, {}), "");
    EXPECT_FALSE (AmbrelProcessor::isPackInstalled ("Gongs"));
}

TEST_F (DrumKitLoaderTest, ImportsThatFindNoKitSayWhy)
{
    const auto instruments = AmbrelProcessor::getInstrumentsFolder();
    writeRockKit (instruments.getChildFile ("Good"));
    instruments.getChildFile ("Hydrogen").createDirectory();
    hydrogenKits.getChildFile ("GMRockKit/drumkit.xml").copyFileTo (instruments.getChildFile ("Hydrogen/drumkit.xml"));
    writeKit (instruments.getChildFile ("Gongs/drumkit.xml"), { { "Gong", "gong.xml", {}, {} } });

    struct Case
    {
        const char* folder;
        const char* name;
        const char* error;
    };
    // An empty folder, "..", and "Good/.." all resolve to the instruments folder or above it, and
    // each is refused. "AC/DC" contains a slash, so it is refused as a preset name.
    const Case cases[] = {
        { "Missing", "Missing", "no DrumGizmo kit found in download" },
        { "Hydrogen", "Hydrogen", "no DrumGizmo kit found in download" },
        { "", "Everything", "no DrumGizmo kit found in download" },
        { "..", "Above", "no DrumGizmo kit found in download" },
        { "Good/..", "Above", "no DrumGizmo kit found in download" },
        { "Gongs", "Gongs", "no GM-mappable instruments" },
        { "Good", "AC/DC", "kit name cannot be a preset name" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (processor.importDrumGizmoKit (c.folder, c.name, true, {}), c.error) << c.folder;

    const auto names = PresetFolder (PresetManager::getPresetsFolder()).names();
    // None of the failed imports may leave a preset behind, including one named from the text
    // before the slash in "AC/DC".
    for (const auto* written : { "Drums - Gongs", "Drums - AC", "Drums - Above", "Drums - Hydrogen" })
        EXPECT_FALSE (names.contains (written)) << written;
}

// Every instrument but the last names the kit file itself: each such entry is refused without reading
// the kit again, so the import is one pass over the kit however many entries it holds.
TEST_F (DrumKitLoaderTest, AKitNamingItselfTenThousandTimesImportsPromptly)
{
    constexpr int selfEntries = 10000;
    constexpr double doesNotHangMs = 20000.0;
    const auto staging = temp.child ("staging");
    // 10000 instruments each name the kit file itself as their instrument file. Only the final
    // snare names a real sample.
    std::vector<Instrument> instruments (selfEntries, Instrument { "Kick", "drumkit.xml", {}, {} });
    instruments.push_back (simpleInstrument ("Snare-Hard", "pieces"));
    writeKit (staging.getChildFile ("kit/drumkit.xml"), instruments);
    copyRockKitSample ("Snare-Hard.wav", staging.getChildFile ("kit/pieces/samples/Snare-Hard.wav"));

    const auto archive = temp.child ("self.tar.gz");
    ASSERT_EQ (Platform::ChildProcessRunner::run ({ "/usr/bin/bsdtar", "-czf", archive.getFullPathName(), "-C",
                                                    staging.getFullPathName(), "." }, 60000).exitCode, 0);
    juce::MemoryBlock bytes;
    archive.loadFileAsData (bytes);
    LocalHttpServer server;
    // The local server answers with status 200 and the archive bytes, so the download path is
    // tested without a network.
    server.setReply ({ 200, std::string ((const char*) bytes.getData(), bytes.getSize()) });
    const auto address = server.baseUrl() + "/self.tar.gz";
    // The download lands in the instruments folder under SelfKit, which the import and load below
    // then read.
    ASSERT_EQ (PackDownload::downloadPack (AmbrelProcessor::getInstrumentsFolder(), address, "SelfKit", true), "");

    juce::MemoryBlock before, after;
    processor.getStateInformation (before);
    // The 20-second bound only catches a hang. A single pass over the kit is far quicker.
    EXPECT_LT (millisecondsTaken ([&] { EXPECT_EQ (processor.importDrumGizmoKit ("SelfKit", "Self Kit", true, address), ""); }),
               doesNotHangMs);
    processor.getStateInformation (after);
    EXPECT_EQ (after, before);
    const auto xml = juce::parseXML (PresetManager::getPresetsFolder().getChildFile ("Drums - Self Kit.xml"));
    ASSERT_NE (xml, nullptr);
    // Only the snare becomes a zone; every self-naming entry yields none.
    EXPECT_EQ (xml->getChildByName ("SAMPLER_ZONES")->getNumChildElements(), 1);

    EXPECT_LT (millisecondsTaken ([&] { load (AmbrelProcessor::getInstrumentsFolder().getChildFile ("SelfKit")); }),
               doesNotHangMs);
    EXPECT_EQ (fileNamesByNote (processor.zones), (std::map<int, juce::String> { { 38, "Snare-Hard.wav" } }));
    EXPECT_EQ (mapped, 1);
    // Each self-naming entry is counted as skipped, 10000 in all, while the snare maps to note 38.
    EXPECT_EQ (skipped, selfEntries);
}
