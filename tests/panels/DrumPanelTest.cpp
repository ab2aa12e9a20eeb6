/*
 * Tests DrumPanel against a real AmbrelProcessor. The fixture builds a processor and a panel on
 * it, and records every note that reaches the processor's keyboard state. It drives the panel by
 * calling its mouse handlers, its timerCallback and its buttons' onClick directly, with no event
 * loop. FileChooserLauncher::ScopedAnswer supplies the file each chooser returns. The tests cover
 * the pad table, the layout, flashing, auditioning, sample loading, imports, pad levels and
 * clearing.
 */
#include "panels/DrumPanel.h"
#include "editor/FileChooserLauncher.h"
#include "engine/processor/AmbrelProcessor.h"
#include "panels/PanelTestSupport.h"
#include "presets/PresetFolder.h"
#include "support/Parameters.h"
#include "support/Snapshot.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using panel_testing::mouseAt;

namespace
{
    // Hydrogen's rock kit on disk; the kit import test skips itself when this folder is absent.
    const juce::File rockKit ("/usr/share/hydrogen/data/drumkits/GMRockKit");

    // Records what reaches the keyboard state.
    struct KeyboardProbe : juce::MidiKeyboardState::Listener
    {
        // One record per note-on or note-off the keyboard state reports; on tells the two apart.
        struct Event
        {
            bool on;
            int channel, note;
            float velocity;
        };
        // Held in arrival order; tests clear it before the action whose notes they count.
        std::vector<Event> events;

        void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override
        {
            events.push_back ({ true, channel, note, velocity });
        }
        void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity) override
        {
            events.push_back ({ false, channel, note, velocity });
        }
    };

    class DrumPanelTest : public ::testing::Test
    {
    protected:
        DrumPanelTest()
        {
            // The expected rectangles in the layout test hold only for this 1240 by 450 size.
            panel.setBounds (0, 0, 1240, 450);
            // Every test starts listening at construction; the destructor stops before probe is
            // destroyed, so the keyboard state never keeps a dangling listener.
            processor.getKeyboardState().addListener (&probe);
        }
        ~DrumPanelTest() override { processor.getKeyboardState().removeListener (&probe); }

        int padOf (int note) const { return DrumPanel::padIndexOfNote (note); }
        // Aims 20 pixels below the pad's geometric centre.
        juce::Point<int> centreOf (int pad) const { return panel.padBounds (pad).getCentre().translated (0, 20); }
        // Maps a share of 0 to 1 onto the bar's width at its vertical middle: on a bar at x 20
        // that is 200 wide, a share of 0.75 gives x 170.
        juce::Point<int> levelBarPoint (int pad, float share) const
        {
            const auto bar = panel.levelBarBounds (pad);
            return { juce::roundToInt (bar.getX() + share * bar.getWidth()), juce::roundToInt (bar.getCentreY()) };
        }

        // A press and release first make the pad the selected one, and may audition it. The answer
        // is set only then, and stays in scope just for this call, so the chooser must be answered
        // inside onClick.
        void loadSampleOnto (int pad, const juce::File& file)
        {
            panel.mouseDown (mouseAt (panel, centreOf (pad)));
            panel.mouseUp (mouseAt (panel, centreOf (pad)));
            FileChooserLauncher::ScopedAnswer answer ([file] (const juce::String&, int) { return file; });
            findButton ("Load Sample").onClick();
        }

        // Searches only the panel's direct children; a missing button throws, which fails the
        // calling test.
        juce::TextButton& findButton (const juce::String& text)
        {
            for (auto* child : panel.getChildren())
                if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
                    return *button;
            throw std::runtime_error ("no button " + text.toStdString());
        }

        // Steps the panel's timer by hand, so each call is one frame of the flash fade.
        void tick (int times = 1)
        {
            for (int i = 0; i < times; ++i)
                panel.timerCallback();
        }

        // Members are destroyed in reverse order, so the panel goes before the processor it was
        // built on, and the temporary folder outlives both.
        TempFolder temp;
        AmbrelProcessor processor;
        DrumPanel panel { processor };
        KeyboardProbe probe;
    };
}

TEST_F (DrumPanelTest, PadTableHasTwentyNotesWithNamesAndIcons)
{
    const auto& pads = DrumPanel::getPads();
    ASSERT_EQ (pads.size(), 20u);
    EXPECT_EQ (pads.front().note, 35);
    EXPECT_EQ (pads[19].note, 60);
    // Pads 1 to 18 each follow the pad before them, so the table runs 35 to 53 without a gap, then
    // jumps to 60 for pad 19.
    for (size_t i = 1; i + 1 < pads.size(); ++i)
        EXPECT_EQ (pads[i].note, pads[i - 1].note + 1);

    struct Case { int note; const char* name; };
    // Note 54 lies in that gap, and -1 and 128 are outside MIDI's range; all three give an empty
    // name.
    for (const auto c : { Case { 41, "Low Floor Tom" }, Case { 60, "Hi Bongo" }, Case { 35, "Acoustic Bass Drum" },
                          Case { 54, "" }, Case { -1, "" }, Case { 128, "" } })
        EXPECT_EQ (DrumPanel::drumPadName (c.note), juce::String (c.name)) << c.note;
}

TEST_F (DrumPanelTest, LaysOutButtonsStatusAndGrid)
{
    // The buttons sit in one row at y 24 with 6 pixel gaps: 8 + 92 + 6 = 106, 106 + 104 + 6 = 216
    // and 216 + 92 + 6 = 314.
    const std::pair<const char*, juce::Rectangle<int>> expected[] {
        { "Import Kit", { 8, 24, 92, 26 } }, { "Import Library", { 106, 24, 104, 26 } },
        { "Load Sample", { 216, 24, 92, 26 } }, { "Clear", { 314, 24, 60, 26 } } };
    for (const auto& [text, bounds] : expected)
        EXPECT_EQ (findButton (text).getBounds(), bounds) << text;

    // Each label child must fill the status area, which starts 8 pixels after the Clear button
    // ends at 374.
    for (auto* child : panel.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
        {
            EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (382, 24, 850, 26));
        }

    // The grid repeats every 244 pixels across and every 96 down, for 238 by 90 pads with 6 pixel
    // gaps. Pad 19 is at column 4, row 3 of a five by four grid.
    EXPECT_EQ (panel.padBounds (0), juce::Rectangle<int> (11, 59, 238, 90));
    EXPECT_EQ (panel.padBounds (19), juce::Rectangle<int> (11 + 4 * 244, 59 + 3 * 96, 238, 90));
    // Indices outside 0 to 19 give an empty rectangle rather than a position.
    EXPECT_TRUE (panel.padBounds (20).isEmpty());
    EXPECT_TRUE (panel.padBounds (-1).isEmpty());
    EXPECT_EQ (panel.padIndexAt ({ 11, 59 }), 0);
    // Pad 0 ends before x 249 and pad 1 starts at 255, so x 250 hits no pad.
    EXPECT_EQ (panel.padIndexAt ({ 250, 100 }), -1); // the gap between two pads

    // A panel too small for its content gives empty pads instead of negative sizes.
    panel.setBounds (0, 0, 30, 40);
    EXPECT_TRUE (panel.padBounds (0).isEmpty());
}

TEST_F (DrumPanelTest, NotesFlashTheirPadAndTheFlashFadesOutOnTheTwentyFifthTick)
{
    // Note 54 has no pad, so only the tom's pad may light up.
    processor.getKeyboardState().noteOn (1, 54, 1.0f);
    processor.getKeyboardState().noteOn (1, 41, 1.0f);
    // The flash is set to full by the next tick, not by the note itself.
    tick();

    const int tom = padOf (41);
    for (int pad = 0; pad < DrumPanel::numPads; ++pad)
        EXPECT_EQ (panel.getPadFlash (pad), pad == tom ? 1.0f : 0.0f) << pad;

    // The flash stays above zero for 24 more ticks and reaches exactly zero on the 25th.
    for (int ticks = 1; ticks <= 24; ++ticks)
    {
        tick();
        EXPECT_GT (panel.getPadFlash (tom), 0.0f) << ticks;
    }
    tick();
    EXPECT_EQ (panel.getPadFlash (tom), 0.0f);
}

TEST_F (DrumPanelTest, ClickOnAnEmptyPadSelectsAndAuditionsIt)
{
    const int snare = padOf (38);
    panel.mouseDown (mouseAt (panel, centreOf (snare)));
    EXPECT_EQ (panel.getSelectedPad(), snare);
    EXPECT_EQ (panel.getStatus(), "Acoustic Snare:  (empty)");
    // A left click on an empty pad sends one note-on: channel 1, the pad's own note, velocity
    // about 0.85.
    ASSERT_EQ (probe.events.size(), 1u);
    EXPECT_TRUE (probe.events[0].on);
    EXPECT_EQ (probe.events[0].channel, 1);
    EXPECT_EQ (probe.events[0].note, 38);
    EXPECT_NEAR (probe.events[0].velocity, 0.85f, 0.01f);

    panel.mouseUp (mouseAt (panel, centreOf (snare)));
    ASSERT_EQ (probe.events.size(), 2u);
    EXPECT_FALSE (probe.events[1].on);
    EXPECT_EQ (probe.events[1].note, 38);
    // The mask 0xffff covers all 16 channels, so the release leaves note 38 held nowhere.
    EXPECT_FALSE (processor.getKeyboardState().isNoteOnForChannels (0xffff, 38));
}

TEST_F (DrumPanelTest, ASampleLoadedOntoAPadPlaysWhenThePadIsClicked)
{
    const auto file = temp.child ("tone.wav");
    panel_testing::writeSine (file, 330.0);
    const int clap = padOf (39);
    loadSampleOnto (clap, file);

    EXPECT_EQ (panel.getStatus(), "Loaded tone on Hand Clap");
    // The loaded zone covers only the pad's note, 39 to 39.
    const auto zones = processor.getZonesForNote (39);
    ASSERT_EQ (zones.size(), 1u);
    EXPECT_EQ (processor.zones[(size_t) zones[0]].loKey, 39);
    EXPECT_EQ (processor.zones[(size_t) zones[0]].hiKey, 39);

    // Drum mode must be set, the processor prepared, and the sample loads finished before a block
    // can sound the zone.
    testing_support::setRawParameter (processor.parameters, "MODE", (float) EngineMode::Drum);
    processor.prepareToPlay (44100.0, 8192);
    ASSERT_TRUE (panel_testing::waitForSamples (processor));

    // The click's note-on travels through the keyboard state into the next block.
    probe.events.clear();
    panel.mouseDown (mouseAt (panel, centreOf (clap)));
    juce::AudioBuffer<float> buffer (2, 8192);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    panel.mouseUp (mouseAt (panel, centreOf (clap)));
    // The channel peak over the whole block must pass 0.05, so the clap actually sounded.
    EXPECT_GT (buffer.getMagnitude (0, 8192), 0.05f);
    EXPECT_EQ (panel.getStatus(), "Hand Clap:  tone");

    // Loading again replaces the pad's sample instead of stacking a second one.
    loadSampleOnto (clap, file);
    // Still exactly one zone on note 39 after the second load.
    EXPECT_EQ (processor.getZonesForNote (39).size(), 1u);
}

// A file that is not audio leaves the pad's sample where it was and says why.
TEST_F (DrumPanelTest, AnUnreadableFileKeepsThePadsSample)
{
    const auto tone = temp.child ("tone.wav"), garbage = temp.child ("not-audio.wav");
    panel_testing::writeSine (tone, 330.0);
    garbage.replaceWithText ("no audio in here");
    const int snare = padOf (38);
    loadSampleOnto (snare, tone);

    loadSampleOnto (snare, garbage);
    EXPECT_EQ (panel.getStatus(), "Could not read not-audio as audio");
    const auto zones = processor.getZonesForNote (38);
    ASSERT_EQ (zones.size(), 1u);
    // The zone still points at the first file, and no extra zone was added anywhere in the
    // processor.
    EXPECT_EQ (processor.zones[(size_t) zones[0]].filePath, tone.getFullPathName());
    EXPECT_EQ (processor.zones.size(), 1u);

    // A load that works next says so in place of the failure.
    loadSampleOnto (snare, tone);
    EXPECT_TRUE (panel.getStatus().startsWith ("Loaded tone on ")) << panel.getStatus();
}

TEST_F (DrumPanelTest, ChoosersOfTheWrongKindOrCancelledChangeNothing)
{
    struct Case { const char* button; juce::File answer; };
    // These cover a cancelled chooser (an empty File), a folder that does not exist, and a folder
    // handed to Load Sample, which expects a file.
    const Case cases[] { { "Import Kit", juce::File() }, { "Import Kit", temp.child ("missing") },
                         { "Import Library", juce::File() }, { "Load Sample", juce::File() },
                         { "Load Sample", temp.get() } };
    for (const auto& c : cases)
    {
        FileChooserLauncher::ScopedAnswer answer ([&c] (const juce::String&, int) { return c.answer; });
        findButton (c.button).onClick();
        EXPECT_TRUE (processor.zones.empty()) << c.button;
        EXPECT_EQ (panel.getStatus(), "") << c.button;
    }
}

TEST_F (DrumPanelTest, ImportingAHydrogenKitFillsThePads)
{
    if (! rockKit.isDirectory())
        GTEST_SKIP() << "hydrogen-data is not installed";

    juce::String askedTitle;
    int askedFlags = 0;
    // Captures what the panel asks the chooser, so the test can check it requests a folder.
    FileChooserLauncher::ScopedAnswer answer ([&] (const juce::String& title, int flags) {
        askedTitle = title;
        askedFlags = flags;
        return rockKit;
    });
    findButton ("Import Kit").onClick();
    ASSERT_TRUE (panel_testing::waitForImport (processor));

    EXPECT_EQ (askedTitle, "Choose a drum kit folder");
    EXPECT_TRUE ((askedFlags & juce::FileBrowserComponent::canSelectDirectories) != 0);
    int loadedPads = 0;
    for (const auto& pad : DrumPanel::getPads())
        loadedPads += processor.getZonesForNote (pad.note).empty() ? 0 : 1;
    // The status has to report the same number of pads the processor actually holds zones for.
    EXPECT_GE (loadedPads, 3);
    EXPECT_TRUE (panel.getStatus().startsWith ("Assigned " + juce::String (loadedPads) + " pads, skipped "))
        << panel.getStatus();
    EXPECT_FALSE (processor.getZonesForNote (36).empty());
    EXPECT_FALSE (processor.getZonesForNote (38).empty());
}

// The user hears from both imports how many files were no audio: none of them takes a pad or a kit.
TEST_F (DrumPanelTest, ImportsSayHowManyFilesWereNotAudio)
{
    // Samples are classified by the two folders above them too: the temporary folder's random name
    // (an "fx" in it) must not be one of them.
    const auto kit = temp.child ("Kits/Kit"), junk = temp.child ("Library/Junk");
    // The kit holds one unreadable kick and one real snare; the library folder holds only
    // unreadable files.
    kit.createDirectory();
    junk.createDirectory();
    kit.getChildFile ("kick.wav").replaceWithText ("not a sound");
    panel_testing::writeSine (kit.getChildFile ("snare.wav"), 200.0);
    for (const auto* name : { "kick.wav", "snare.wav" })
        junk.getChildFile (name).replaceWithText ("not a sound");

    struct Case
    {
        const char* button;
        juce::File folder;
        const char* status;
    };
    const Case cases[] = {
        { "Import Kit", kit, "Assigned 1 pads, skipped 1: could not be read as audio" },
        { "Import Library", junk.getParentDirectory(), "Saved 0 kits as presets (2 files could not be read as audio)" },
    };
    for (const auto& c : cases)
    {
        FileChooserLauncher::ScopedAnswer answer ([&c] (const juce::String&, int) { return c.folder; });
        findButton (c.button).onClick();
        ASSERT_TRUE (panel_testing::waitForImport (processor));
        EXPECT_EQ (panel.getStatus(), c.status) << c.button;
    }
    // After both imports the kick pad is still empty and the snare has its one zone, so the
    // library import did not touch the pads.
    EXPECT_TRUE (processor.getZonesForNote (36).empty());
    EXPECT_EQ (processor.getZonesForNote (38).size(), 1u);
    EXPECT_FALSE (PresetFolder (PresetManager::getPresetsFolder()).names().joinIntoString ("|").contains ("Junk"));

    EXPECT_TRUE (testing_support::saveSnapshot (panel.createComponentSnapshot (panel.getLocalBounds()),
                                                "drum-panel-not-audio.png").existsAsFile());
}

// A library imported again saves nothing new, and says its kits are there already rather than that none
// came of it.
TEST_F (DrumPanelTest, ALibraryImportedAgainSaysItsKitsWereThereAlready)
{
    const auto library = temp.child ("Library");
    // Three samples under one Brushes folder; the first status says they come out as two kits.
    for (const auto* sample : { "Brushes/Kick/kick 1.wav", "Brushes/Kick/kick 2.wav", "Brushes/Snare/snare.wav" })
    {
        library.getChildFile (sample).getParentDirectory().createDirectory();
        panel_testing::writeSine (library.getChildFile (sample), 100.0, 0.1);
    }
    const char* statuses[] = { "Saved 2 kits as presets", "Saved 0 kits as presets; 2 kits were there already" };
    for (const auto* status : statuses)
    {
        FileChooserLauncher::ScopedAnswer answer ([&library] (const juce::String&, int) { return library; });
        findButton ("Import Library").onClick();
        ASSERT_TRUE (panel_testing::waitForImport (processor));
        EXPECT_EQ (panel.getStatus(), status);
    }
    // After the second import, the current preset is the library's second kit.
    EXPECT_EQ (processor.presetManager.currentPresetName.get(), "Brushes - Kit 02");
    EXPECT_TRUE (testing_support::saveSnapshot (panel.createComponentSnapshot (panel.getLocalBounds()),
                                                "drum-panel-imported-again.png").existsAsFile());
}

TEST_F (DrumPanelTest, LevelBarAndWheelSetThePadLevelWithinZeroToTwo)
{
    const auto file = temp.child ("kick.wav");
    panel_testing::writeSine (file, 60.0);
    const int kick = padOf (36);
    loadSampleOnto (kick, file);
    probe.events.clear();

    // A click at three quarters of the bar sets 1.5, so the bar spans levels 0 to 2.
    panel.mouseDown (mouseAt (panel, levelBarPoint (kick, 0.75f)));
    panel.mouseUp (mouseAt (panel, levelBarPoint (kick, 0.75f)));
    EXPECT_TRUE (probe.events.empty()) << "a level click does not audition";
    EXPECT_NEAR (processor.getNoteGain (36), 1.5f, 0.02f);
    EXPECT_EQ (panel.getStatus(), "Bass Drum 1 level: 150%");

    struct Case { float startLevel, delta, expected; const char* status; };
    // From 1.0, a delta of 0.5 lands on 1.8. The other two cases would go past the ends and are
    // held at 2.0 and 0.0.
    for (const auto c : { Case { 1.0f, 0.5f, 1.8f, "Bass Drum 1 level: 180%" }, Case { 1.9f, 5.0f, 2.0f, "Bass Drum 1 level: 200%" },
                          Case { 0.1f, -1.0f, 0.0f, "Bass Drum 1 level: 0%" } })
    {
        // Each case first sets its own starting level, so no case depends on the one before it.
        processor.setNoteGain (36, c.startLevel);
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = c.delta;
        panel.mouseWheelMove (mouseAt (panel, centreOf (kick)), wheel);
        EXPECT_NEAR (processor.getNoteGain (36), c.expected, 1.0e-4f);
        EXPECT_EQ (panel.getStatus(), c.status);
    }

    // The same place on an empty pad auditions it instead.
    const int snare = padOf (38);
    // An empty pad has no level to set, so the same point sends one note-on instead.
    panel.mouseDown (mouseAt (panel, levelBarPoint (snare, 0.75f)));
    EXPECT_EQ (probe.events.size(), 1u);
    panel.mouseUp (mouseAt (panel, levelBarPoint (snare, 0.75f)));
}

TEST_F (DrumPanelTest, RightClickEmptiesEveryZoneHoldingThePadsNote)
{
    const auto file = temp.child ("wide.wav");
    panel_testing::writeSine (file, 200.0);
    // The second zone spans 30 to 50 and so also holds note 36; only the zone at 60 does not.
    processor.addZoneFromFile (file.getFullPathName(), 36, 36, 36);
    processor.addZoneFromFile (file.getFullPathName(), 30, 50, 40);
    processor.addZoneFromFile (file.getFullPathName(), 60, 60, 60);

    // Right-clicking removes both zones that hold 36 and sends no note.
    panel.mouseDown (mouseAt (panel, centreOf (padOf (36)), juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (panel.getStatus(), "Cleared Bass Drum 1 pad");
    ASSERT_EQ (processor.zones.size(), 1u);
    EXPECT_EQ (processor.zones[0].loKey, 60);
    EXPECT_TRUE (probe.events.empty());
}

TEST_F (DrumPanelTest, ClearAsksFirstAndOnlyConfirmationEmptiesTheKit)
{
    const auto file = temp.child ("hat.wav");
    panel_testing::writeSine (file, 900.0);
    loadSampleOnto (padOf (42), file);
    const auto status = panel.getStatus();

    findButton ("Clear").onClick();
    // Clear only opens an alert; the kit stays as it is until someone answers.
    ASSERT_NE (panel_testing::currentAlert(), nullptr);
    EXPECT_EQ (processor.zones.size(), 1u) << "nothing goes before the answer";
    // Answering no keeps both the zone and the previous status.
    ASSERT_TRUE (panel_testing::answerAlert (false));
    EXPECT_EQ (processor.zones.size(), 1u);
    EXPECT_EQ (panel.getStatus(), status);

    findButton ("Clear").onClick();
    ASSERT_TRUE (panel_testing::answerAlert (true));
    EXPECT_TRUE (processor.zones.empty());
    EXPECT_EQ (panel.getStatus(), "Cleared kit");
}

TEST (DrumPanelLifetime, AConfirmationAnsweredAfterThePanelWentDoesNothing)
{
    TempFolder temp;
    AmbrelProcessor processor;
    const auto file = temp.child ("tom.wav");
    panel_testing::writeSine (file, 120.0);
    processor.addZoneFromFile (file.getFullPathName(), 45, 45, 45);

    // A heap panel lets the test destroy it while its alert is still open.
    auto panel = std::make_unique<DrumPanel> (processor);
    panel->setBounds (0, 0, 1240, 450);
    for (auto* child : panel->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "Clear")
            button->onClick();
    panel.reset();

    // The alert is answered yes only after the panel is gone, and the zone must still be there.
    ASSERT_TRUE (panel_testing::answerAlert (true));
    EXPECT_EQ (processor.zones.size(), 1u);
}
