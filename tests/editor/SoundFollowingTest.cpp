/*
 * Tests how the editor keeps its preset bar and Drum page in step with the sound the processor
 * holds, however that sound was changed. ShownSound::follow is checked alone on a sequence of
 * snapshots, and must report zone and preset changes only when they happen. The fixture saves two
 * drum kits and a synth preset, then each editor test changes the sound behind the editor and
 * checks the bar after one timer tick. Screen grabs compare what the Drum page shows after the
 * arrow buttons with what a page switch draws.
 */
#include "editor/AmbrelEditor.h"
#include "editor/EditorProbe.h"
#include "editor/ShownSound.h"
#include "engine/common/EngineTypes.h"
#include "engine/processor/AmbrelProcessor.h"
#include "support/MessagePump.h"
#include "support/Parameters.h"
#include "support/PresetFolders.h"
#include "support/SampleFixtures.h"
#include "support/ScreenGrab.h"
#include "support/Snapshot.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace editor_probe;

namespace
{
    // Separator placed between the mode word and the preset kind in the bar's info line; fromUTF8
    // makes the bytes read as UTF-8.
    const juce::String bullet = juce::String::fromUTF8 ("  \xe2\x80\xa2  ");

    // Two kits saved as presets, one pad against three with other samples, and a synth preset; the
    // editor opens on the synth preset.
    class SoundFollowingTest : public ::testing::Test
    {
    protected:
        // The kits are saved first, then the zones are cleared and the synth preset saved in Synth
        // mode, so "Lead - Saw" holds no zones and is the preset in use when a test starts.
        SoundFollowingTest()
        {
            saveKit ("Drums - Big Kit", { { "big kick", 36 }, { "big snare", 38 }, { "big hat", 42 } });
            saveKit ("Drums - One Pad", { { "tiny kick", 36 } });
            testing_support::setRawParameter (processor.parameters, "MODE", (float) EngineMode::Synth);
            processor.clearZones();
            EXPECT_TRUE (processor.presetManager.savePreset ("Lead - Saw"));
        }

        // Starts from no zones and maps each sample to one note as its low, high and root. A
        // negative result from addZoneFromFile counts as a failure; a failing assertion leaves
        // only this helper, not the test.
        void saveKit (const juce::String& name, const std::vector<std::pair<juce::String, int>>& pads)
        {
            processor.clearZones();
            for (const auto& [sample, note] : pads)
            {
                const auto file = samples.child (sample + ".wav");
                testing_support::writeWav (file, testing_support::makeSine (220.0, 44100.0, 2205), 44100.0);
                ASSERT_GE (processor.addZoneFromFile (file.getFullPathName(), note, note, note), 0);
            }
            testing_support::setRawParameter (processor.parameters, "MODE", (float) EngineMode::Drum);
            ASSERT_TRUE (processor.presetManager.savePreset (name));
        }

        // Loads the preset and captures the whole processor state, so a test can restore it later
        // behind the editor's back.
        juce::MemoryBlock stateWith (const juce::String& preset)
        {
            EXPECT_TRUE (processor.presetManager.loadPreset (preset));
            juce::MemoryBlock state;
            processor.getStateInformation (state);
            return state;
        }

        // Both bar controls are found by fixed bounds and dereferenced at once, so the layout must
        // keep them there.
        juce::ComboBox& presetBox (AmbrelEditor& editor) { return *findAt<juce::ComboBox> (editor, { 165, 15, 185, 28 }); }
        juce::Label& infoLine (AmbrelEditor& editor) { return *findAt<juce::Label> (editor, { 18, 58, 320, 22 }); }

        const testing_support::FreshDataHome home;
        const TempFolder samples { "ambrel-follow-kits" };
        AmbrelProcessor processor;
    };
}

TEST (ShownSoundTest, ReportsWhatMovedOnceAndEverythingAtFirst)
{
    ShownSound shown;
    // Now carries three values: a zone count, a preset name with a mark flag, and a load count.
    // Cases run in order against one ShownSound, so each is compared with the row before it. For
    // example, the first value moving from 4 to 5 reports zones only, and the last moving from 7
    // to 8 with the same name reports the preset.
    const ShownSound::Now start { 4, { "Lead", false }, 7 };
    const struct
    {
        const char* change;
        ShownSound::Now now;
        bool zones, preset;
    } cases[] {
        { "first look", start, true, true },
        { "nothing", start, false, false },
        { "zones", { 5, { "Lead", false }, 7 }, true, false },
        { "the same preset loaded again", { 5, { "Lead", false }, 8 }, false, true },
        { "the mark", { 5, { "Lead", true }, 8 }, false, true },
        { "the name", { 5, { "Pad", true }, 8 }, false, true },
        { "both", { 6, { "Pad", false }, 9 }, true, true },
        { "nothing again", { 6, { "Pad", false }, 9 }, false, false },
    };
    for (const auto& c : cases)
    {
        const auto changes = shown.follow (c.now);
        EXPECT_EQ (changes.zones, c.zones) << c.change;
        EXPECT_EQ (changes.preset, c.preset) << c.change;
    }
}

// However the sound changed behind the bar, the next frame shows it: the box names the preset the sound
// is, the line carries the mark when it is none, and Del, the star and Edit act only on the preset the
// sound is.
TEST_F (SoundFollowingTest, TheBarShowsTheSoundAfterEveryKindOfChange)
{
    // The Big Kit state is captured before the editor exists; Lead - Saw is then loaded, so the
    // editor opens on the synth preset.
    const auto bigKitState = stateWith ("Drums - Big Kit");
    processor.presetManager.loadPreset ("Lead - Saw");
    AmbrelEditor editor (processor);
    auto* del = findButton (editor, "Del");
    auto* edit = findButton (editor, "Edit");
    ASSERT_NE (del, nullptr);
    ASSERT_NE (edit, nullptr);

    // Each change builds on the one before it. The box shows the name after its "Drums - " or
    // "Lead - " part, and "not saved" in the line means the sound matches no preset, with Del and
    // Edit disabled.
    const struct
    {
        const char* change;
        std::function<void()> make;
        const char* box;
        juce::String line;
        bool actsOnAPreset;
    } cases[] {
        { "a saved state restored", [&] { processor.setStateInformation (bigKitState.getData(), (int) bigKitState.getSize()); },
          "Big Kit", "DRUMS" + bullet + "Drums", true },
        { "a host's load", [&] { processor.presetManager.loadPreset ("Lead - Saw"); }, "Saw", "SYNTH" + bullet + "Lead", true },
        { "a load of a kit", [&] { processor.presetManager.loadPreset ("Drums - One Pad"); }, "One Pad", "DRUMS" + bullet + "Drums", true },
        { "Clear All", [&] { processor.clearZones(); }, "One Pad", "DRUMS" + bullet + "not saved", false },
        { "a load after the clear", [&] { processor.presetManager.loadPreset ("Drums - Big Kit"); }, "Big Kit", "DRUMS" + bullet + "Drums", true },
        { "Delete of the preset playing", [&] { processor.presetManager.deletePreset ("Drums - Big Kit"); }, "", "DRUMS" + bullet + "not saved", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.change);
        c.make();
        editor.timerCallback();
        EXPECT_EQ (presetBox (editor).getText(), c.box);
        EXPECT_EQ (infoLine (editor).getText(), c.line);
        EXPECT_EQ (del->isEnabled(), c.actsOnAPreset);
        EXPECT_EQ (edit->isEnabled(), c.actsOnAPreset);
    }
    // Captures the top 640 by 90 pixels of the editor after the last case and only checks that an
    // image was written.
    EXPECT_GT (testing_support::saveSnapshot (editor.createComponentSnapshot ({ 0, 0, 640, 90 }), "bar-after-delete.png").getSize(), 0);
}

// What the screen shows of the pads after "<" or ">" on the Drum page is what a page switch draws: the
// kit named on the bar, not the one before it.
TEST_F (SoundFollowingTest, ThePadsOnTheScreenShowTheKitTheArrowsLoaded)
{
    processor.presetManager.loadPreset ("Drums - Big Kit");
    AmbrelEditor editor (processor);
    // The editor must be on the desktop and visible for screen grabs to show it; the pump lets it
    // paint.
    editor.setTopLeftPosition (0, 0);
    editor.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    editor.setVisible (true);
    pumpMessagesFor (300);
    ASSERT_EQ (findAll<DrumPanel> (editor).front()->isVisible(), true);

    // What the screen shows once the repaints have come: two grabs a while apart agree (a build with a
    // sanitizer on a busy machine paints late).
    const auto padsOnScreen = [&] {
        const auto grab = [&] { return testing_support::grabScreen (findAll<DrumPanel> (editor).front()->getScreenBounds()); };
        pumpMessagesFor (300);
        auto shown = grab();
        // Up to 20 further grabs 150 apart; it stops once two valid grabs in a row have no
        // differing pixel at zero tolerance, otherwise the last grab is returned.
        for (int look = 0; look < 20; ++look)
        {
            pumpMessagesFor (150);
            auto again = grab();
            const auto settled = shown.isValid() && again.isValid() && testing_support::shareOfDifferingPixels (shown, again, 0) == 0.0;
            shown = again;
            if (settled)
                break;
        }
        return shown;
    };
    // Leaving the Drum page and coming back makes it draw the kit again from scratch, which is the
    // reference the arrow result must match.
    const auto switchPagesAndBack = [&] {
        findButton (editor, "Synth")->onClick();
        pumpMessagesFor (100);
        findButton (editor, "Drum")->onClick();
    };

    const struct
    {
        const char* arrow;
        const char* kit;
    } cases[] { { "<", "Drums - One Pad" }, { ">", "Drums - Big Kit" }, { ">", "Drums - One Pad" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.arrow) + " to " + c.kit);
        findButton (editor, c.arrow)->onClick();
        ASSERT_EQ (processor.presetManager.currentPresetName, c.kit);
        const auto afterArrow = padsOnScreen();
        switchPagesAndBack();
        const auto afterSwitch = padsOnScreen();
        ASSERT_TRUE (afterArrow.isValid() && afterSwitch.isValid());

        // Under 0.1% of pixels may differ by more than a tolerance of 24; the arrow grab is saved
        // only when the check fails.
        const auto differing = testing_support::shareOfDifferingPixels (afterArrow, afterSwitch, 24);
        EXPECT_LT (differing, 0.001);
        if (differing >= 0.001)
            testing_support::saveSnapshot (afterArrow, "pads-after-arrow.png");
        // Skipping the kit name's first 8 characters drops "Drums - ", so "Drums - One Pad" gives
        // "pads-One Pad.png".
        testing_support::saveSnapshot (afterSwitch, juce::String ("pads-") + (c.kit + 8) + ".png");
    }
}

// The arrows keep to the kind of the preset in the box, whichever tab is shown, as Help says.
TEST_F (SoundFollowingTest, TheArrowsKeepToTheKindOfThePresetInTheBoxWhicheverTabIsShown)
{
    processor.presetManager.loadPreset ("Drums - One Pad");
    AmbrelEditor editor (processor);
    // The Synth tab is shown while a kit is in the box; ">" must still move to the other kit and
    // not to the synth preset.
    findButton (editor, "Synth")->onClick();
    findButton (editor, ">")->onClick();
    EXPECT_EQ (processor.presetManager.currentPresetName, "Drums - Big Kit");
    EXPECT_EQ (presetBox (editor).getText(), "Big Kit");
    // The Help guide must state the same rule the test checks.
    EXPECT_TRUE (juce::String (HelpPanel::guideText).contains ("as the preset in the box, whichever tab is shown"));
}
