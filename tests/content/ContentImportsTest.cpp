#include "content/ContentImports.h"
#include "content/DrumKitImport.h"
#include "content/DrumLibraryImporter.h"
#include "content/SampleFolderImport.h"
#include "content/SampleLibraryImport.h"
#include "content/SfzInstrumentLoad.h"
#include "editor/FileChooserLauncher.h"
#include "engine/processor/AmbrelProcessor.h"
#include "panels/SamplerPanel.h"
#include "presets/PresetFolder.h"
#include "support/MessagePump.h"
#include "support/PresetFolders.h"
#include "support/SampleFixtures.h"
#include "support/Signals.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <map>

using namespace testing_support;

namespace
{
    constexpr double rate = 44100.0;

    // Names without a note: the folder import finds their roots by pitch.
    constexpr std::pair<const char*, double> tones[] = {
        { "tone a.wav", 220.0 }, { "tone b.wav", 261.6 }, { "tone c.wav", 329.6 },
        { "tone d.wav", 392.0 }, { "tone e.wav", 440.0 }, { "tone f.wav", 523.3 },
    };
    // Silent one-shots: their names and folders classify them.
    constexpr const char* librarySamples[] = {
        "Brushes/Kick/kick 1.wav", "Brushes/Kick/kick 2.wav", "Brushes/Snare/snare.wav", "Brushes/Hats/hihat closed.wav",
        "Rock/kick.wav",           "Rock/snare.wav",          "Rock/ride.wav",
    };

    struct Fixtures
    {
        Fixtures()
        {
            for (const auto& [name, hz] : tones)
                write (tonesFolder().getChildFile (name), makeSine (hz, rate, 8820, 0.5f));
            juce::AudioBuffer<float> silence (1, 256);
            silence.clear();
            for (const auto* sample : librarySamples)
                write (library().getChildFile (sample), silence);
            for (const auto* instrument : { "Strings", "Winds" })
                for (const auto& [name, hz] : tones)
                    write (samplerLibrary().getChildFile (instrument).getChildFile (name), makeSine (hz, rate, 8820, 0.5f));
            for (const auto* sample : { "kick.wav", "snare.wav", "crash.wav" })
                write (kit().getChildFile (sample), makeSine (120.0, rate, 4410, 0.5f));
            sfz().replaceWithText ("<region> sample=tones/tone a.wav lokey=40 hikey=59 pitch_keycenter=57\n"
                                   "<region> sample=tones/tone e.wav lokey=60 hikey=80 pitch_keycenter=69\n");
        }

        static void write (const juce::File& file, const juce::AudioBuffer<float>& audio)
        {
            file.getParentDirectory().createDirectory();
            writeWav (file, audio, rate, 16);
        }

        // Fixed names below the temporary folder: classification reads the folders above a sample.
        juce::File tonesFolder() const { return temp.child ("tones"); }
        juce::File library() const { return temp.child ("Library"); }
        juce::File kit() const { return temp.child ("Kits/Kit"); }
        juce::File samplerLibrary() const { return temp.child ("Sampler"); }
        juce::File sfz() const { return temp.child ("Keys.sfz"); }

        TempFolder temp;
    };

    struct Kind
    {
        const char* name;
        std::function<std::unique_ptr<ContentImport> (AmbrelProcessor&, const Fixtures&)> make;
        // Files read (or presets written) after which the worker is held mid-way; 0 for none.
        int midway;
        // Presets written by then.
        size_t presetsByMidway;
    };

    const Kind kinds[] = {
        { "folder", [] (AmbrelProcessor& p, const Fixtures& f) { return std::make_unique<SampleFolderImport> (p, f.tonesFolder()); }, 3, 0 },
        { "kit", [] (AmbrelProcessor& p, const Fixtures& f) { return std::make_unique<DrumKitImport> (p, f.kit().getFullPathName()); }, 0, 0 },
        { "library",
          [] (AmbrelProcessor& p, const Fixtures& f) { return std::make_unique<DrumLibraryImporter> (p, f.library().getFullPathName()); },
          (int) std::size (librarySamples) + 1, 1 },
        { "sfz", [] (AmbrelProcessor& p, const Fixtures& f) { return std::make_unique<SfzInstrumentLoad> (p, f.sfz()); }, 0, 0 },
        // Its root folder holds no audio: the second folder read is the first instrument.
        { "sampler library", [] (AmbrelProcessor& p, const Fixtures& f) { return std::make_unique<SampleLibraryImport> (p, f.samplerLibrary()); },
          2, 1 },
    };

    // What an import leaves: the zones, the mode, the preset name and every preset file's text.
    struct Outcome
    {
        juce::StringArray zones;
        int mode = -1;
        juce::String presetName;
        bool unsaved = false;
        std::map<juce::String, juce::String> presets;

        bool operator== (const Outcome& other) const
        {
            return zones == other.zones && mode == other.mode && presetName == other.presetName && unsaved == other.unsaved
                && presets == other.presets;
        }
    };

    std::ostream& operator<< (std::ostream& stream, const Outcome& o)
    {
        stream << o.zones.joinIntoString ("; ") << " mode " << o.mode << " preset " << o.presetName << (o.unsaved ? "*" : "");
        for (const auto& [name, text] : o.presets)
            stream << "\n" << name << " (" << text.length() << " characters)";
        return stream;
    }

    Outcome outcomeOf (AmbrelProcessor& processor)
    {
        Outcome outcome;
        for (const auto& zone : processor.zones)
            outcome.zones.add (zone.filePath + " " + juce::String (zone.rootNote) + " " + juce::String (zone.loKey) + "-"
                               + juce::String (zone.hiKey) + " v" + juce::String (zone.loVel) + "-" + juce::String (zone.hiVel));
        outcome.mode = juce::roundToInt (processor.parameters.getRawParameterValue ("MODE")->load());
        const auto whole = processor.presetManager.currentPresetName.getWhole();
        outcome.presetName = whole.name;
        outcome.unsaved = whole.unsaved;
        for (const auto& name : PresetFolder (PresetManager::getPresetsFolder()).names())
            outcome.presets[name] = PresetManager::getPresetsFolder().getChildFile (name + ".xml").loadFileAsString();
        return outcome;
    }

    // The sound the user hears is the one before the import; the presets it wrote by its mid-way point
    // are there.
    void expectSoundAsBefore (const Outcome& now, const Outcome& before, const Kind& kind)
    {
        EXPECT_EQ (now.zones, before.zones) << kind.name;
        EXPECT_EQ (now.mode, before.mode) << kind.name;
        EXPECT_EQ (now.presetName, before.presetName) << kind.name;
        EXPECT_EQ (now.unsaved, before.unsaved) << kind.name;
        EXPECT_EQ (now.presets.size(), before.presets.size() + kind.presetsByMidway) << kind.name;
    }

    bool waitForImport (AmbrelProcessor& processor)
    {
        return pumpMessagesUntil ([&processor] { return ! processor.getContentImports().isRunning(); });
    }

    bool startOnWorker (AmbrelProcessor& processor, std::unique_ptr<ContentImport> import)
    {
        return processor.getContentImports().start<ContentImport> (std::move (import), {});
    }

    // A tone on middle C, there before the import: the sound the user has.
    void addStartingZone (AmbrelProcessor& processor, const Fixtures& fixtures)
    {
        ASSERT_GE (processor.addZoneFromFile (fixtures.tonesFolder().getChildFile ("tone b.wav").getFullPathName(), 60, 60, 60), 0);
    }

    const Fixtures& fixtures()
    {
        static const Fixtures shared;
        return shared;
    }

    // A processor in a data home of its own, playing a sound of the user's, and an import of the kind
    // made for it.
    struct ImportRun
    {
        explicit ImportRun (const Kind& kindToRun) : kind (kindToRun)
        {
            addStartingZone (processor, fixtures());
            before = outcomeOf (processor);
            import = kind.make (processor, fixtures());
        }

        bool start() { return startOnWorker (processor, std::move (import)); }

        const Kind& kind;
        const FreshDataHome home;
        AmbrelProcessor processor;
        Outcome before;
        std::unique_ptr<ContentImport> import;
    };
}

// Read on the worker or on the calling thread, an import makes the same zones and the same presets.
TEST (ContentImportsTest, AnImportOnTheWorkerMakesWhatItMakesOnTheCallingThread)
{
    for (const auto& kind : kinds)
    {
        Outcome here, onWorker;
        {
            const FreshDataHome home;
            AmbrelProcessor processor;
            kind.make (processor, fixtures())->runHere();
            here = outcomeOf (processor);
        }
        {
            const FreshDataHome home;
            AmbrelProcessor processor;
            ASSERT_TRUE (startOnWorker (processor, kind.make (processor, fixtures()))) << kind.name;
            ASSERT_TRUE (waitForImport (processor)) << kind.name;
            onWorker = outcomeOf (processor);
        }
        EXPECT_FALSE (here.zones.isEmpty()) << kind.name;
        EXPECT_EQ (onWorker, here) << kind.name;
    }
}

// A kit preset the worker writes apart from the live sound holds what a save of that kit playing writes.
TEST (ContentImportsTest, AKitPresetWrittenApartIsWhatASaveOfThatKitWrites)
{
    const FreshDataHome home;
    AmbrelProcessor processor;
    ASSERT_TRUE (startOnWorker (processor, kinds[2].make (processor, fixtures())));
    ASSERT_TRUE (waitForImport (processor));
    const auto last = processor.presetManager.currentPresetName.get();
    ASSERT_TRUE (last.startsWith ("Rock - Kit")) << last;

    ASSERT_TRUE (processor.presetManager.savePreset ("Saved Again").wasOk());
    const auto folder = PresetManager::getPresetsFolder();
    EXPECT_EQ (folder.getChildFile ("Saved Again.xml").loadFileAsString(), folder.getChildFile (last + ".xml").loadFileAsString());
}

// Held mid-way, an import has changed nothing the user hears; a library's presets written so far are
// there already. At its end the sound changes once.
TEST (ContentImportsTest, TheLiveSoundStaysAsItWasUntilTheImportEnds)
{
    for (const auto& kind : kinds)
    {
        if (kind.midway == 0)
            continue;
        ImportRun run (kind);
        auto& processor = run.processor;
        const auto& before = run.before;
        const auto generation = processor.getLoaderGeneration();

        juce::WaitableEvent reached, release;
        run.import->afterEachFile = [&] (int done) {
            if (done == kind.midway)
            {
                reached.signal();
                release.wait();
            }
        };
        ASSERT_TRUE (run.start()) << kind.name;
        ASSERT_TRUE (reached.wait (60000)) << kind.name;

        pumpPendingMessages();
        expectSoundAsBefore (outcomeOf (processor), before, kind);
        EXPECT_EQ (processor.getLoaderGeneration(), generation) << kind.name;
        EXPECT_TRUE (processor.getContentImports().isRunning()) << kind.name;

        release.signal();
        ASSERT_TRUE (waitForImport (processor)) << kind.name;
        EXPECT_NE (outcomeOf (processor).zones, before.zones) << kind.name;
        EXPECT_EQ (processor.getLoaderGeneration(), generation + 1) << kind.name << ": the sound changed more than once";
    }
}

// Stopped mid-way, an import reads no further file, leaves the sound as it was and keeps the presets it
// wrote, each whole.
TEST (ContentImportsTest, AStoppedImportKeepsTheSoundAndTheWrittenPresets)
{
    for (const auto& kind : kinds)
    {
        if (kind.midway == 0)
            continue;
        ImportRun run (kind);
        auto& processor = run.processor;
        const auto& before = run.before;
        auto& imports = processor.getContentImports();

        int filesRead = 0;
        run.import->afterEachFile = [&] (int done) {
            filesRead = done;
            if (done == kind.midway)
                imports.requestStop();
        };
        ASSERT_TRUE (run.start()) << kind.name;
        ASSERT_TRUE (waitForImport (processor)) << kind.name;

        EXPECT_EQ (filesRead, kind.midway) << kind.name;
        const auto after = outcomeOf (processor);
        expectSoundAsBefore (after, before, kind);
        for (const auto& [name, text] : after.presets)
            EXPECT_NE (juce::parseXML (text), nullptr) << name;

        // The worker takes the next import at once.
        ASSERT_TRUE (startOnWorker (processor, kinds[0].make (processor, fixtures())));
        ASSERT_TRUE (waitForImport (processor));
        EXPECT_EQ (processor.zones.size(), (size_t) before.zones.size() + std::size (tones)) << kind.name;
    }
}

// Closing the window mid-import stops it at the file it reads and keeps the sound; a panel that goes
// while the import runs on is told nothing, and the import still ends whole.
TEST (ContentImportsTest, AWindowClosedMidImportStopsItAndAPanelGoneHearsNothing)
{
    const FreshDataHome home;
    AmbrelProcessor processor;
    auto& imports = processor.getContentImports();
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());

    juce::WaitableEvent reached;
    int filesRead = 0;
    auto import = kinds[0].make (processor, fixtures());
    import->afterEachFile = [&] (int done) {
        filesRead = done;
        if (done != 2)
            return;
        reached.signal();
        // Held until the window's close asks the import to stop.
        while (! imports.isStopRequested())
            juce::Thread::yield();
    };
    ASSERT_TRUE (startOnWorker (processor, std::move (import)));
    ASSERT_TRUE (reached.wait (60000));
    editor.reset();
    EXPECT_FALSE (imports.isRunning());
    EXPECT_EQ (filesRead, 2);
    drainMessages();
    EXPECT_TRUE (processor.zones.empty());

    auto panel = std::make_unique<SamplerPanel> (processor);
    FileChooserLauncher::ScopedAnswer answer ([] (const juce::String&, int) { return fixtures().tonesFolder(); });
    for (auto* child : panel->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == "Import Folder")
            button->triggerClick();
    pumpPendingMessages();
    ASSERT_TRUE (imports.isRunning());
    panel.reset();
    ASSERT_TRUE (waitForImport (processor));
    EXPECT_EQ (processor.zones.size(), std::size (tones));
}
