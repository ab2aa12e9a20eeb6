/*
 * Tests SamplerPanel against a real AmbrelProcessor: the zone rows' text, the detail editor's
 * enabling, the key and velocity range sliders, selection by played notes and by velocity clicks,
 * one sampler rebuild per slider gesture, the messages from sample, SFZ and library loads, Clear
 * All's confirmation, and layout. The fixture writes a 262 Hz sine as Piano.wav in a temporary
 * folder. It finds the panel's direct children by type and order, so slider(index) depends on the
 * panel's child order. Tests call timerCallback directly, so the panel reads played notes without
 * waiting for its timer.
 */
#include "panels/SamplerPanel.h"
#include "editor/FileChooserLauncher.h"
#include "editor/MidiNoteName.h"
#include "engine/processor/AmbrelProcessor.h"
#include "panels/DrumPanel.h"
#include "panels/PanelTestSupport.h"
#include "support/AllocationCounter.h"
#include "support/Parameters.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using panel_testing::mouseAt;

namespace
{
    class SamplerPanelTest : public ::testing::Test
    {
    protected:
        // Members are built in declaration order, so temp, sample, processor and panel all exist
        // before the body writes the sine and sizes the panel to 562 by 300.
        SamplerPanelTest()
        {
            panel_testing::writeSine (sample, 262.0);
            panel.setBounds (0, 0, 562, 300);
        }

        // Looks only at direct children, in child order, filtered by dynamic_cast; nested
        // components are not found.
        template <typename ComponentType>
        std::vector<ComponentType*> children()
        {
            std::vector<ComponentType*> found;
            for (auto* child : panel.getChildren())
                if (auto* match = dynamic_cast<ComponentType*> (child))
                    found.push_back (match);
            return found;
        }

        // Matches the exact button text and throws when none matches, which fails the test and
        // names the missing button.
        juce::TextButton& button (const juce::String& text)
        {
            for (auto* candidate : children<juce::TextButton>())
                if (candidate->getButtonText() == text)
                    return *candidate;
            throw std::runtime_error ("no button " + text.toStdString());
        }

        // Root, Lo Key, Hi Key, Lo Vel, Hi Vel.
        juce::Slider& slider (int index) { return *children<juce::Slider>().at ((size_t) index); }

        // The detail label is recognised as the first child label whose font is bold.
        juce::Label& detailLabel()
        {
            for (auto* label : children<juce::Label>())
                if (label->getFont().isBold())
                    return *label;
            throw std::runtime_error ("no detail label");
        }

        juce::ListBox& zoneList() { return *children<juce::ListBox>().front(); }

        // addZoneFromFile takes the key range and uses loKey as the root note. The velocity range
        // is then set on a copy and written back through updateZone, and refreshZoneList makes the
        // list show the new zone.
        int addZone (int loKey, int hiKey, int loVel = 1, int hiVel = 127)
        {
            const int index = processor.addZoneFromFile (sample.getFullPathName(), loKey, hiKey, loKey);
            auto zone = processor.zones[(size_t) index];
            zone.loVel = loVel;
            zone.hiVel = hiVel;
            processor.updateZone (index, zone);
            panel.refreshZoneList();
            return index;
        }

        // The note goes on and off at once, so the panel must pick the note up on its next timer
        // tick even though the key is already released.
        void play (int note)
        {
            processor.getKeyboardState().noteOn (1, note, 0.8f);
            processor.getKeyboardState().noteOff (1, note, 0.0f);
            panel.timerCallback();
        }

        // heightShare 0 is the velocity view's top edge and 1 its bottom, at the view's horizontal
        // centre. In the layer test, a share of 0.25 selects the 64-127 layer and 0.75 selects the
        // 1-63 layer.
        void clickVelocityView (float heightShare)
        {
            const auto area = panel.getVelocityArea();
            panel.mouseDown (mouseAt (panel, { area.getCentreX(), area.getY() + juce::roundToInt (heightShare * area.getHeight()) }));
        }

        TempFolder temp;
        juce::File sample = temp.child ("Piano.wav");
        AmbrelProcessor processor;
        SamplerPanel panel { processor };
    };
}

TEST_F (SamplerPanelTest, RowsNameTheZoneItsKeysAndVelocities)
{
    // Row text is the file name without its extension, three spaces, the key range in brackets,
    // two spaces, then v and the velocity range. A single-note zone shows one note, and keys 0 to
    // 127 read C-1-G9.
    struct Case { int loKey, hiKey, loVel, hiVel; const char* text; };
    const Case cases[] { { 60, 71, 1, 127, "Piano   [C4-B4]  v1-127" }, { 60, 60, 1, 127, "Piano   [C4]  v1-127" },
                         { 48, 59, 64, 100, "Piano   [C3-B3]  v64-100" }, { 0, 127, 1, 1, "Piano   [C-1-G9]  v1-1" } };
    for (const auto& c : cases)
        addZone (c.loKey, c.hiKey, c.loVel, c.hiVel);

    ASSERT_EQ (panel.getNumRows(), 4);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ (panel.getRowText (row), cases[row].text);
    // A row past the end gives an empty string.
    EXPECT_EQ (panel.getRowText (4), "");
}

TEST_F (SamplerPanelTest, NothingSelectedLeavesTheEditorDisabled)
{
    EXPECT_EQ (panel.getSelectedZone(), -1);
    EXPECT_EQ (detailLabel().getText(), "(no sample selected)");
    // With nothing selected, all five sliders and Remove are disabled.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE (slider (i).isEnabled());
    EXPECT_FALSE (button ("Remove").isEnabled());

    addZone (60, 60);
    zoneList().selectRow (0);
    EXPECT_EQ (detailLabel().getText(), "Piano");
    EXPECT_TRUE (button ("Remove").isEnabled());

    // Calling onClick directly runs the handler synchronously, with no message pumping needed.
    button ("Remove").onClick();
    EXPECT_TRUE (processor.zones.empty());
    EXPECT_EQ (panel.getSelectedZone(), -1);
    EXPECT_EQ (detailLabel().getText(), "(no sample selected)");
    EXPECT_FALSE (slider (0).isEnabled());
}

TEST_F (SamplerPanelTest, UpperBoundsBelowLowerOnesSnapToThem)
{
    addZone (48, 72, 20, 100);
    zoneList().selectRow (0);

    struct Case { int lowSlider, highSlider, lowValue; };
    // Raising a low bound above its high bound drags the high bound along. Lo Key 80 lifts Hi Key
    // from 72 to 80, Lo Vel 110 lifts Hi Vel from 100 to 110, and the zone stores the snapped
    // values.
    for (const auto c : { Case { 1, 2, 80 }, Case { 3, 4, 110 } })
    {
        slider (c.lowSlider).setValue (c.lowValue, juce::sendNotificationSync);
        EXPECT_EQ (slider (c.highSlider).getValue(), c.lowValue);
    }
    const auto& zone = processor.zones[0];
    EXPECT_EQ (zone.loKey, 80);
    EXPECT_EQ (zone.hiKey, 80);
    EXPECT_EQ (zone.loVel, 110);
    EXPECT_EQ (zone.hiVel, 110);
    // The root slider shows note names: root 48 from addZone reads C3, which puts note 60 at C4.
    EXPECT_EQ (slider (0).getTextFromValue (slider (0).getValue()), "C3");
}

TEST_F (SamplerPanelTest, PlayedNotesAndVelocityClicksSelectTheirLayer)
{
    // The zone on 36 keeps note 60's zones from being the only ones; on note 60 the two layers
    // split velocity at 63 and 64.
    addZone (36, 36);
    const int soft = addZone (60, 60, 1, 63);
    const int hard = addZone (60, 60, 64, 127);
    ASSERT_FALSE (panel.getVelocityArea().isEmpty());

    // The played note becomes the view's note, and one of its zones, here the soft layer, is
    // selected.
    play (60);
    EXPECT_EQ (panel.getCurrentNote(), 60);
    EXPECT_EQ (panel.getSelectedZone(), soft);

    clickVelocityView (0.25f);
    EXPECT_EQ (panel.getSelectedZone(), hard);
    clickVelocityView (0.75f);
    EXPECT_EQ (panel.getSelectedZone(), soft);

    // A note without zones moves the view's note and keeps the selection.
    play (70);
    EXPECT_EQ (panel.getCurrentNote(), 70);
    EXPECT_EQ (panel.getSelectedZone(), soft);
    // With no zones on note 70, a click in the velocity view finds no layer and leaves the
    // selection as it was.
    clickVelocityView (0.25f);
    EXPECT_EQ (panel.getSelectedZone(), soft);
}

TEST_F (SamplerPanelTest, ADragOfSixtyStepsRebuildsTheSamplerOnceWhenItEnds)
{
    addZone (40, 60);
    zoneList().selectRow (0);
    auto& hiKey = slider (2);
    const int rebuildsBefore = processor.getLoaderGeneration();

    // A mouse-down on the slider starts a gesture, so the value changes below are held until the
    // mouse-up.
    hiKey.mouseDown (mouseAt (hiKey, { 2, 2 }));
    for (int step = 1; step <= 60; ++step)
        hiKey.setValue (60 + step / 2 + (step % 2), juce::sendNotificationSync);
    EXPECT_EQ (processor.getLoaderGeneration(), rebuildsBefore) << "nothing reloads during the drag";
    EXPECT_EQ (processor.zones[0].hiKey, 60);
    // E2 to F#6 are keys 40 and 90, so the row already shows the dragged value while the zone
    // still holds 60.
    EXPECT_EQ (panel.getRowText (0), "Piano   [E2-F#6]  v1-127") << "the list shows the edit at once";

    hiKey.mouseUp (mouseAt (hiKey, { 2, 2 }));
    EXPECT_EQ (processor.getLoaderGeneration(), rebuildsBefore + 1);
    EXPECT_EQ (processor.zones[0].hiKey, 90);

    // A press of the slider's buttons is one gesture too, and a change made by code applies at once.
    for (auto* child : hiKey.getChildren())
        if (auto* stepButton = dynamic_cast<juce::Button*> (child))
            stepButton->onClick();
    // Each of the slider's two step-button presses counts as a gesture of its own and rebuilds
    // once, adding two to the generation.
    EXPECT_EQ (processor.getLoaderGeneration(), rebuildsBefore + 3);
    // A setValue from code with no gesture under way commits at once: one more rebuild, and hiKey
    // becomes 80.
    hiKey.setValue (80, juce::sendNotificationSync);
    EXPECT_EQ (processor.getLoaderGeneration(), rebuildsBefore + 4);
    EXPECT_EQ (processor.zones[0].hiKey, 80);
}

TEST_F (SamplerPanelTest, LoadSampleMapsTheFileOntoTheCurrentNote)
{
    // The answer callback receives the chooser's title, which names the current note, and returns
    // the file to load.
    FileChooserLauncher::ScopedAnswer answer ([this] (const juce::String& title, int) {
        EXPECT_EQ (title, "Load a sample onto C4");
        return sample;
    });
    button ("Load Sample").onClick();

    ASSERT_EQ (processor.zones.size(), 1u);
    const auto& zone = processor.zones[0];
    EXPECT_EQ (zone.rootNote, 60);
    EXPECT_EQ (zone.loKey, 60);
    EXPECT_EQ (zone.hiKey, 60);
    EXPECT_EQ (zone.loVel, 1);
    EXPECT_EQ (zone.hiVel, 127);
    // The load maps the file onto the current note alone, with the root on that note and the full
    // velocity range. It selects the new zone and names the file in the message.
    EXPECT_EQ (panel.getMessage(), "Added Piano on C4");
    EXPECT_EQ (panel.getSelectedZone(), 0);

    const auto noise = temp.child ("notes.wav");
    noise.replaceWithText ("not audio");
    // A text file saved under a .wav name must add no zone, and the message names it without its
    // extension.
    FileChooserLauncher::ScopedAnswer unreadable ([noise] (const juce::String&, int) { return noise; });
    button ("Load Sample").onClick();
    EXPECT_EQ (processor.zones.size(), 1u);
    EXPECT_EQ (panel.getMessage(), "Could not read notes as audio");

    // A load that works next says so in place of the failure.
    FileChooserLauncher::ScopedAnswer readable ([this] (const juce::String&, int) { return sample; });
    button ("Load Sample").onClick();
    EXPECT_EQ (panel.getMessage(), "Added Piano on C4");
}

TEST_F (SamplerPanelTest, TheListShowsWhatAnSfzLoadLeftInTheProcessor)
{
    panel_testing::writeSine (temp.child ("low.wav"), 110.0);
    const auto sfz = temp.child ("Keys.sfz");
    // Two regions: low.wav on keys 36 to 59, and Piano.wav on keys 60 to 84 with velocities up to
    // 90. The load runs as an import, so waitForImport pumps until it reports.
    sfz.replaceWithText ("<region> sample=low.wav lokey=36 hikey=59 pitch_keycenter=45\n"
                         "<region> sample=Piano.wav lokey=60 hikey=84 pitch_keycenter=60 lovel=1 hivel=90\n");
    const auto broken = temp.child ("Broken.sfz");
    broken.replaceWithText ("<region> sample=missing.wav\n");

    {
        // The answer lives only in this block, so the later answer for Broken.sfz is the one in
        // force for the second load.
        FileChooserLauncher::ScopedAnswer answer ([sfz] (const juce::String&, int) { return sfz; });
        button ("Load SFZ").onClick();
        ASSERT_TRUE (panel_testing::waitForImport (processor));
    }
    EXPECT_EQ (panel.getMessage(), "Loaded Keys (2 regions)");
    ASSERT_EQ (panel.getNumRows(), 2);
    ASSERT_EQ (processor.zones.size(), 2u);
    const juce::String names[] { "low", "Piano" };
    for (int row = 0; row < 2; ++row)
    {
        const auto& zone = processor.zones[(size_t) row];
        // The expected text is built from each zone's own values with midiNoteName, so the check
        // holds for whatever ranges the import chose.
        EXPECT_EQ (panel.getRowText (row), names[row] + "   [" + midiNoteName (zone.loKey) + "-" + midiNoteName (zone.hiKey)
                                               + "]  v" + juce::String (zone.loVel) + "-" + juce::String (zone.hiVel));
    }
    EXPECT_EQ (processor.zones[1].hiVel, 90);

    FileChooserLauncher::ScopedAnswer answer ([broken] (const juce::String&, int) { return broken; });
    button ("Load SFZ").onClick();
    ASSERT_TRUE (panel_testing::waitForImport (processor));
    // A region whose sample is missing fails the load and leaves the two earlier zones in place.
    EXPECT_TRUE (panel.getMessage().startsWith ("SFZ load failed: ")) << panel.getMessage();
    EXPECT_EQ (processor.zones.size(), 2u);
}

// A sample file that is not audio gives no zone: an instrument of nothing else does not load, and one
// with real samples beside it loads them and says how many zones it dropped.
TEST_F (SamplerPanelTest, AnSfzLoadSaysWhichSamplesCouldNotBeReadAsAudio)
{
    panel_testing::writeSine (temp.child ("low.wav"), 110.0);
    temp.child ("fake.wav").replaceWithText ("not audio");
    const struct
    {
        const char* file;
        const char* text;
        const char* message;
        size_t zones;
    } cases[] = {
        { "Junk.sfz", "<region> sample=fake.wav key=62\n", "Could not load Junk: its samples could not be read as audio", 0 },
        { "Mixed.sfz", "<region> sample=fake.wav key=62\n<region> sample=low.wav key=45\n",
          "Loaded Mixed (1 regions; 1 zone dropped: its sample could not be read as audio)", 1 },
        { "Twice.sfz", "<region> sample=fake.wav key=62\n<region> sample=fake.wav key=64\n<region> sample=low.wav key=45\n",
          "Loaded Twice (1 regions; 2 zones dropped: their samples could not be read as audio)", 1 },
    };
    // Junk has only an unreadable sample and loads nothing. Mixed and Twice keep low.wav and
    // report one or two dropped zones, with singular or plural wording to match.
    for (const auto& c : cases)
    {
        const auto sfz = temp.child (c.file);
        sfz.replaceWithText (c.text);
        FileChooserLauncher::ScopedAnswer answer ([sfz] (const juce::String&, int) { return sfz; });
        button ("Load SFZ").onClick();
        ASSERT_TRUE (panel_testing::waitForImport (processor));
        EXPECT_EQ (panel.getMessage(), c.message) << c.file;
        EXPECT_EQ (panel.getNumRows(), (int) c.zones) << c.file;
    }
}

// An empty library folder still completes the import: zero banks are saved, and onPresetsChanged
// fires exactly once.
TEST_F (SamplerPanelTest, ImportLibraryWithoutAudioReportsZeroAndStillRefreshesPresets)
{
    temp.child ("library/empty").createDirectory();
    int presetRefreshes = 0;
    panel.onPresetsChanged = [&presetRefreshes] { ++presetRefreshes; };

    FileChooserLauncher::ScopedAnswer answer ([this] (const juce::String&, int flags) {
        // The chooser must be opened for directories, which is checked through the flags passed to
        // the answer.
        EXPECT_TRUE ((flags & juce::FileBrowserComponent::canSelectDirectories) != 0);
        return temp.child ("library");
    });
    button ("Import Library").onClick();
    ASSERT_TRUE (panel_testing::waitForImport (processor));
    EXPECT_EQ (panel.getMessage(), "Saved 0 banks (0 samples) as presets");
    EXPECT_EQ (presetRefreshes, 1);
}

TEST_F (SamplerPanelTest, ClearAllAsksFirst)
{
    addZone (60, 60);
    addZone (62, 62);

    // Clear All raises an alert. Cancelling keeps both zones and sets no message; confirming
    // clears them and reports it.
    button ("Clear All").onClick();
    ASSERT_TRUE (panel_testing::answerAlert (false));
    EXPECT_EQ (processor.zones.size(), 2u);
    EXPECT_EQ (panel.getMessage(), "");

    button ("Clear All").onClick();
    ASSERT_TRUE (panel_testing::answerAlert (true));
    EXPECT_TRUE (processor.zones.empty());
    EXPECT_EQ (panel.getNumRows(), 0);
    EXPECT_EQ (panel.getMessage(), "Cleared all samples");
}

TEST_F (SamplerPanelTest, ChildrenStayInsideThePanelWithoutOverlapping)
{
    // Two sizes smaller than the fixture's. Each child must lie inside the panel and outside the
    // velocity area, and each non-empty child must not overlap any other child.
    for (const auto size : { juce::Rectangle<int> (0, 0, 562, 240), juce::Rectangle<int> (0, 0, 498, 260) })
    {
        panel.setBounds (size);
        const auto kids = panel.getChildren();
        for (auto* child : kids)
        {
            EXPECT_TRUE (panel.getLocalBounds().contains (child->getBounds())) << child->getName();
            for (auto* other : kids)
                if (other != child && ! child->getBounds().isEmpty())
                {
                    EXPECT_FALSE (child->getBounds().intersects (other->getBounds()))
                        << child->getBounds().toString() << " and " << other->getBounds().toString();
                }
            EXPECT_FALSE (child->getBounds().intersects (panel.getVelocityArea()));
        }
    }
}

// Both panels watch one processor in drum mode. The audio blocks run under an allocation counter,
// and then one timer tick on each panel picks up note 38.
TEST (PanelNotes, MidiNotesSelectTheZoneAndFlashThePadWithoutAllocatingOnTheAudioThread)
{
    TempFolder temp;
    const auto sample = temp.child ("hit.wav");
    panel_testing::writeSine (sample, 200.0);
    AmbrelProcessor processor;
    processor.addZoneFromFile (sample.getFullPathName(), 36, 36, 36);
    const int snareZone = processor.addZoneFromFile (sample.getFullPathName(), 38, 38, 38);
    SamplerPanel samplerPanel (processor);
    DrumPanel drumPanel (processor);
    samplerPanel.setBounds (0, 0, 562, 240);
    drumPanel.setBounds (0, 0, 1240, 450);

    testing_support::setRawParameter (processor.parameters, "MODE", (float) EngineMode::Drum);
    // prepareToPlay and a first empty block run before counting starts, and ensureSize reserves
    // room in the MIDI buffer, so adding events inside the counted section does not allocate.
    processor.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);
    processor.processBlock (buffer, midi);

    {
        testing_support::ScopedAllocationCounter allocations;
        midi.addEvent (juce::MidiMessage::noteOn (1, 38, (juce::uint8) 100), 10);
        processor.processBlock (buffer, midi);
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOff (1, 38), 10);
        processor.processBlock (buffer, midi);
        EXPECT_EQ (allocations.count(), 0u);
    }

    samplerPanel.timerCallback();
    drumPanel.timerCallback();
    EXPECT_EQ (samplerPanel.getCurrentNote(), 38);
    EXPECT_EQ (samplerPanel.getSelectedZone(), snareZone);
    // The snare pad on note 38 flashes at a full 1.0, while the kick pad on note 36 stays at 0.
    EXPECT_EQ (drumPanel.getPadFlash (DrumPanel::padIndexOfNote (38)), 1.0f);
    EXPECT_EQ (drumPanel.getPadFlash (DrumPanel::padIndexOfNote (36)), 0.0f);
}
