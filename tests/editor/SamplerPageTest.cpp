/*
 * Tests the editor's Sampler page and how the editor's pages follow the MODE parameter. Each test
 * builds a processor and an editor over a temporary folder. It switches modes by setting the raw
 * parameter and calling the editor's timer callback directly. It then checks the visible result:
 * control bounds and looks, overlaps, captions, zone list and key tints, file-chooser outcomes,
 * and status messages. Controls are found by type and exact bounds through the probe helpers, so
 * the layout tables in ControlLayout and SamplerPageLayout are the reference for every position
 * checked.
 */
#include "editor/AmbrelEditor.h"
#include "editor/ControlLayout.h"
#include "editor/EditorProbe.h"
#include "editor/FileChooserLauncher.h"
#include "editor/SamplerPageLayout.h"
#include "engine/processor/AmbrelProcessor.h"
#include "panels/DrumPanel.h"
#include "panels/SamplerPanel.h"
#include "support/MessagePump.h"
#include "support/Parameters.h"
#include "support/SampleFixtures.h"
#include "support/Signals.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace editor_probe;

namespace
{
    // Raw MODE values for the three pages, used with setMode and as the loop values of the
    // drum-panel test.
    constexpr float synthMode = 0.0f, samplerMode = 1.0f, drumMode = 2.0f;

    // Counts only visible labels whose whole text matches, so a hidden label still holding an old
    // message does not make this true.
    bool showsText (juce::Component& parent, const juce::String& text)
    {
        for (auto* label : findAll<juce::Label> (parent))
            if (label->isVisible() && label->getText() == text)
                return true;
        return false;
    }

    // Member order matters: temp is declared first so it is destroyed last, and processor precedes
    // editor because the editor is constructed from it.
    class SamplerPageTest : public ::testing::Test
    {
    protected:
        // The host sets the mode; the page follows at the editor's next frame.
        void setMode (float mode)
        {
            // Calling timerCallback right after the write means the test does not wait for a real
            // frame; the page must follow within that one tick.
            testing_support::setRawParameter (processor.parameters, "MODE", mode);
            editor.timerCallback();
        }

        // Each moved control, found at its Synth-page place.
        std::vector<std::pair<const SamplerPlacement*, juce::Component*>> movedControls()
        {
            // Returns to the Synth page first, so every moved control sits at its ControlLayout
            // bounds and can be found by them. Each spot is tried as a Slider, then a ComboBox,
            // then a ToggleButton. A missing spec or control is recorded as a failure and skipped,
            // so the result can be shorter than the placement list; the size assertion in the
            // first test catches that.
            setMode (synthMode);
            std::vector<std::pair<const SamplerPlacement*, juce::Component*>> found;
            for (const auto& placement : SamplerPageLayout::movedControls())
            {
                const auto* spec = ControlLayout::find (placement.parameterId);
                EXPECT_NE (spec, nullptr) << placement.parameterId;
                if (spec == nullptr)
                    continue;
                juce::Component* control = findAt<juce::Slider> (editor, spec->bounds);
                if (control == nullptr)
                    control = findAt<juce::ComboBox> (editor, spec->bounds);
                if (control == nullptr)
                    control = findAt<juce::ToggleButton> (editor, spec->bounds);
                EXPECT_NE (control, nullptr) << placement.parameterId;
                if (control != nullptr)
                    found.push_back ({ &placement, control });
            }
            return found;
        }

        TempFolder temp;
        AmbrelProcessor processor;
        // Constructed from processor, which must already exist, as member declaration order
        // guarantees.
        AmbrelEditor editor { processor };
    };

    // The parts of a slider's appearance the page changes: its style and its text box size,
    // compared as one value.
    struct SliderLook
    {
        juce::Slider::SliderStyle style;
        int boxWidth, boxHeight;

        static SliderLook of (const juce::Slider& slider)
        {
            return { slider.getSliderStyle(), slider.getTextBoxWidth(), slider.getTextBoxHeight() };
        }
        bool operator== (const SliderLook& other) const
        {
            return style == other.style && boxWidth == other.boxWidth && boxHeight == other.boxHeight;
        }
    };
}

TEST_F (SamplerPageTest, SamplerModeMovesItsControlsAndBringsThemBack)
{
    const auto moved = movedControls();
    // Stops here if any placement was dropped while collecting, since the pairs below would
    // otherwise miss controls silently.
    ASSERT_EQ (moved.size(), SamplerPageLayout::movedControls().size());

    // Records each slider's Synth-page look before any mode change, so the return trip can be
    // compared against it rather than against fixed numbers.
    std::map<juce::Component*, SliderLook> synthLooks;
    for (auto& [placement, control] : moved)
        if (auto* slider = dynamic_cast<juce::Slider*> (control))
            synthLooks[control] = SliderLook::of (*slider);

    // Two round trips, so the second Sampler visit starts from a page that was already moved once
    // and restored.
    for (int visit = 0; visit < 2; ++visit)
    {
        setMode (samplerMode);
        for (auto& [placement, control] : moved)
        {
            EXPECT_EQ (control->getBounds(), placement->bounds) << placement->parameterId;
            EXPECT_TRUE (control->isVisible()) << placement->parameterId;
            if (auto* slider = dynamic_cast<juce::Slider*> (control))
            {
                // Expected look for each placement style; for example, a knob48 placement must
                // become a rotary drag slider with a 48 by 12 text box.
                const std::map<SamplerControlStyle, SliderLook> looks {
                    { SamplerControlStyle::fader26, { juce::Slider::LinearVertical, 26, 12 } },
                    { SamplerControlStyle::knob44, { juce::Slider::RotaryHorizontalVerticalDrag, 44, 12 } },
                    { SamplerControlStyle::knob48, { juce::Slider::RotaryHorizontalVerticalDrag, 48, 12 } },
                    { SamplerControlStyle::asPlaced, { juce::Slider::LinearVertical, 40, 12 } } };
                // Horizontal sliders are left out of the style check; their bounds and visibility
                // are still checked above.
                if (dynamic_cast<juce::Slider*> (control)->getSliderStyle() != juce::Slider::LinearHorizontal)
                {
                    EXPECT_TRUE (SliderLook::of (*slider) == looks.at (placement->style)) << placement->parameterId;
                }
            }
        }

        setMode (synthMode);
        for (auto& [placement, control] : moved)
        {
            // Back on the Synth page, each control must return to exactly its ControlLayout
            // bounds.
            EXPECT_EQ (control->getBounds(), ControlLayout::find (placement->parameterId)->bounds) << placement->parameterId;
            if (auto* slider = dynamic_cast<juce::Slider*> (control))
            {
                EXPECT_TRUE (SliderLook::of (*slider) == synthLooks.at (control)) << placement->parameterId;
            }
        }
    }
}

TEST_F (SamplerPageTest, NothingOverlapsOnTheSamplerPage)
{
    setMode (samplerMode);
    std::vector<juce::Component*> shown;
    // Only the editor's direct children that are visible and have a non-empty area take part in
    // the overlap check.
    for (auto* child : editor.getChildren())
        if (child->isVisible() && ! child->getBounds().isEmpty())
            shown.push_back (child);

    // Neighbouring captions share a few pixels of their boxes; their centred words must not touch.
    auto footprint = [] (juce::Component* component) {
        // A centred label is narrowed to its text width plus 2 pixels, centred in its box and
        // keeping its height. For example, a 100-pixel label whose text measures 40 becomes a
        // 42-pixel rectangle starting 29 pixels in. Every other component keeps its full bounds.
        if (auto* label = dynamic_cast<juce::Label*> (component))
            if (label->getJustificationType() == juce::Justification::centred)
                return label->getBounds().withSizeKeepingCentre (
                    juce::roundToInt (label->getFont().getStringWidthFloat (label->getText())) + 2, label->getHeight());
        return component->getBounds();
    };
    // Each unordered pair is compared once; a failure prints both components' bounds and dynamic
    // type names.
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE (footprint (shown[i]).intersects (footprint (shown[j])))
                << shown[i]->getBounds().toString() << " " << typeid (*shown[i]).name() << " and "
                << shown[j]->getBounds().toString() << " " << typeid (*shown[j]).name();

    // Every sample control has its place and the panel and waveform theirs.
    auto* samplerPanel = findOnly<SamplerPanel> (editor);
    // The Sampler panel must exist, sit at its layout rectangle and be visible in Sampler mode.
    ASSERT_NE (samplerPanel, nullptr);
    EXPECT_EQ (samplerPanel->getBounds(), SamplerPageLayout::samplerPanel);
    EXPECT_TRUE (samplerPanel->isVisible());
    EXPECT_EQ (findOnly<WaveformView> (editor)->getBounds(), SamplerPageLayout::waveformView);
    // Each sample slider is found at its layout bounds and must be visible with its text box on
    // the right.
    for (const auto& spec : SamplerPageLayout::sampleSliders())
    {
        auto* slider = findAt<juce::Slider> (editor, spec.bounds);
        ASSERT_NE (slider, nullptr) << spec.caption;
        EXPECT_TRUE (slider->isVisible());
        EXPECT_EQ (slider->getTextBoxPosition(), juce::Slider::TextBoxRight);
    }
}

// With Sync on, the delay's first knob sets beats on the Sampler page as it does on the Synth page.
TEST_F (SamplerPageTest, SyncShowsTheBeatsKnobUnderItsCaption)
{
    const auto& placements = SamplerPageLayout::movedControls();
    // Looks up the DELAY_TIME placement, whose Sampler-page bounds and caption bounds the rest of
    // the test uses.
    const auto time = std::find_if (placements.begin(), placements.end(),
                                    [] (const SamplerPlacement& p) { return juce::String (p.parameterId) == "DELAY_TIME"; });
    ASSERT_NE (time, placements.end());
    // Joins the tooltips of all visible sliders at that spot with "|". If two were shown there,
    // the joined text would not equal a single tooltip and the check would fail.
    auto shownKnobTooltip = [&] {
        juce::StringArray tooltips;
        for (auto* slider : findAll<juce::Slider> (editor))
            if (slider->getBounds() == time->bounds && slider->isVisible())
                tooltips.add (slider->getTooltip());
        return tooltips.joinIntoString ("|");
    };
    setMode (samplerMode);
    auto* caption = findAt<juce::Label> (editor, time->captionBounds);
    ASSERT_NE (caption, nullptr);
    // Sync goes on, off and on again, so the caption and the shown knob must switch both ways. No
    // timer tick runs between the write and the checks.
    for (const bool sync : { true, false, true })
    {
        testing_support::setRawParameter (processor.parameters, "DELAY_SYNC", sync ? 1.0f : 0.0f);
        EXPECT_EQ (caption->getText(), sync ? "BEATS" : "TIME");
        EXPECT_EQ (shownKnobTooltip(), sync ? "Delay length in beats (when synced)" : "Delay time");
    }
}

// Zones that arrive from outside the page (a preset, the host's state) show in the zone list and
// tint the keys by the next tick.
TEST_F (SamplerPageTest, TheZoneListAndKeyTintFollowTheLoadersGeneration)
{
    setMode (samplerMode);
    // One block, so the audio thread plays the Sampler engine whose keys the keyboard tints.
    processor.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);
    auto* list = findOnly<juce::ListBox> (editor);
    auto* keyboard = findOnly<MappedKeyboard> (editor);
    ASSERT_NE (list, nullptr);
    ASSERT_NE (keyboard, nullptr);

    const auto cello = temp.child ("Cello C2.wav");
    testing_support::writeWav (cello, testing_support::makeSine (65.4, 44100.0, 4410, 0.6f), 44100.0);
    // The test expects note 36 to be tinted and 48, one above 47, not to be.
    processor.addZoneFromFile (cello.getFullPathName(), 24, 47, 36);
    editor.timerCallback();

    // Selecting row 0 only succeeds if the list already has a row, which shows the list picked up
    // the zone on the tick above.
    list->selectRow (0);
    EXPECT_TRUE (list->isRowSelected (0)) << "the list knows the new zone";
    EXPECT_TRUE (keyboard->mappedNotes[36]);
    EXPECT_FALSE (keyboard->mappedNotes[48]);

    // Clearing the zones must remove the tint after one tick.
    processor.clearZones();
    editor.timerCallback();
    EXPECT_FALSE (keyboard->mappedNotes[36]);
}

TEST_F (SamplerPageTest, TheDrumPanelSpansTheEditorLessFortyInEveryMode)
{
    auto* drumPanel = findOnly<DrumPanel> (editor);
    ASSERT_NE (drumPanel, nullptr);
    for (const float mode : { synthMode, samplerMode, drumMode })
    {
        setMode (mode);
        EXPECT_EQ (drumPanel->getBounds(), juce::Rectangle<int> (20, 145, 1240, 450));
        // The drum panel keeps the same bounds on every page but is visible only in Drum mode.
        EXPECT_EQ (drumPanel->isVisible(), mode == drumMode);
    }
}

TEST_F (SamplerPageTest, MatchSampleBuildsAPresetOnlyFromAReadableFile)
{
    setMode (synthMode);
    auto* matchButton = findButton (editor, "Match Sample");
    ASSERT_NE (matchButton, nullptr);
    // The preset name and the list of names are captured here so the failed matches can be shown
    // to change neither.
    const auto presetBefore = processor.presetManager.currentPresetName.get();
    const auto namesBefore = processor.presetManager.getPresetNames();

    const auto garbage = temp.child ("garbage.wav");
    garbage.replaceWithText ("no audio in here");
    // Three unusable answers: an empty File, a path that does not exist, and a file that holds
    // only text.
    for (const auto& answerFile : { juce::File(), temp.child ("missing.wav"), garbage })
    {
        juce::String askedTitle;
        // While answer lives, the chooser returns answerFile and the title it was asked with is
        // recorded for the check below.
        FileChooserLauncher::ScopedAnswer answer ([&] (const juce::String& title, int) {
            askedTitle = title;
            return answerFile;
        });
        matchButton->onClick();
        EXPECT_EQ (askedTitle, "Select an audio file to match...");
        EXPECT_EQ (processor.presetManager.currentPresetName.get(), presetBefore) << answerFile.getFullPathName();
        EXPECT_EQ (processor.presetManager.getPresetNames(), namesBefore);
    }
    // Only the text file leaves a message; it names the file without its extension.
    EXPECT_TRUE (showsText (editor, "Could not read garbage as audio"));

    const auto tone = temp.child ("Flute.wav");
    testing_support::writeWav (tone, testing_support::makeSine (440.0, 44100.0, 44100, 0.5f), 44100.0);
    FileChooserLauncher::ScopedAnswer answer ([tone] (const juce::String&, int) { return tone; });
    // The match is started from the Sampler page, so the check that the button is visible shows
    // the editor went back to the Synth page.
    setMode (samplerMode);
    matchButton->onClick();
    EXPECT_EQ (processor.presetManager.currentPresetName.get(), "Match - Flute");
    EXPECT_TRUE (processor.presetManager.getPresetNames().contains ("Match - Flute"));
    EXPECT_TRUE (matchButton->isVisible()) << "the matched patch is a Synth patch and the page follows";
    // The match that worked is the last word: the earlier failure is gone from under the new sound.
    EXPECT_FALSE (showsText (editor, "Could not read garbage as audio"));
    // The editor is written as an image after the successful match.
    EXPECT_TRUE (writeSnapshot (snapshot (editor), "match-sample-after-a-failure.png"));
}

// The Sampler page with an instrument and the Drum page with a kit, written for people to look at.
TEST_F (SamplerPageTest, SnapshotsOfTheSamplerAndDrumPages)
{
    // Two one-second tones mapped to separate ranges give the snapshot a two-zone instrument.
    const auto low = temp.child ("Cello C2.wav"), high = temp.child ("Cello C4.wav");
    testing_support::writeWav (low, testing_support::makeSine (65.4, 44100.0, 44100, 0.6f), 44100.0);
    testing_support::writeWav (high, testing_support::makeSine (261.6, 44100.0, 44100, 0.6f), 44100.0);
    processor.addZoneFromFile (low.getFullPathName(), 24, 47, 36);
    processor.addZoneFromFile (high.getFullPathName(), 48, 84, 60);
    setMode (samplerMode);
    // The zone list and the panel's timer are driven by hand, so the snapshot shows the zones and
    // the note-60 activity without waiting for real ticks.
    findOnly<SamplerPanel> (editor)->refreshZoneList();
    processor.getKeyboardState().noteOn (1, 60, 0.8f);
    processor.getKeyboardState().noteOff (1, 60, 0.0f);
    findOnly<SamplerPanel> (editor)->timerCallback();
    EXPECT_TRUE (writeSnapshot (snapshot (editor), "sampler-page.png"));

    // The kit is loaded only when that folder exists on the machine; otherwise the Drum page is
    // captured without a kit, and the mapped and skipped counts are not checked.
    const juce::File rockKit ("/usr/share/hydrogen/data/drumkits/GMRockKit");
    if (rockKit.isDirectory())
    {
        int mapped = 0, skipped = 0;
        processor.loadDrumKit (rockKit.getFullPathName(), mapped, skipped);
    }
    setMode (drumMode);
    auto* drumPanel = findOnly<DrumPanel> (editor);
    // The panel ticks while note 38 is still held; no tick follows the note-off, so the snapshot
    // keeps the state from while the note was down.
    processor.getKeyboardState().noteOn (1, 38, 0.8f);
    drumPanel->timerCallback();
    processor.getKeyboardState().noteOff (1, 38, 0.0f);
    EXPECT_TRUE (writeSnapshot (snapshot (editor), "drum-page.png"));
}

// The Sampler page's imports and downloads say when they could not use what they were given.
TEST_F (SamplerPageTest, ImportFolderAndGetSoundsSayWhatTheyCouldNotUse)
{
    setMode (samplerMode);
    auto* samplerPanel = findOnly<SamplerPanel> (editor);
    ASSERT_NE (samplerPanel, nullptr);

    // One readable tone and one text file named as audio, so the import must report one imported
    // and one skipped.
    const auto samples = temp.child ("samples");
    samples.createDirectory();
    testing_support::writeWav (samples.getChildFile ("Flute C5.wav"), testing_support::makeSine (523.3, 44100.0, 8820, 0.5f),
                               44100.0);
    samples.getChildFile ("Flute D5.wav").replaceWithText ("junk");
    FileChooserLauncher::ScopedAnswer answer ([samples] (const juce::String&, int) { return samples; });
    findButton (*samplerPanel, "Import Folder")->triggerClick();
    // Waits for the folder import to post its result, with a limit of 10000.
    pumpMessagesUntil ([&] { return samplerPanel->getMessage().startsWith ("Imported"); }, 10000);
    EXPECT_EQ (samplerPanel->getMessage(), "Imported 1, skipped 1");
    EXPECT_EQ (processor.zones.size(), 1u);

    auto* sounds = findOnly<SoundsPanel> (editor);
    ASSERT_NE (sounds, nullptr);
    for (const auto* address : { "ftp://host/pack.zip", "hello world", "httpx://host/pack.zip", "file:///tmp/pack.zip" })
    {
        // The status is reset to another text before each click, so the expected message must come
        // from this click.
        sounds->getStatusLabel().setText ("Download failed.", juce::dontSendNotification);
        sounds->getUrlEditor().setText (address);
        sounds->getAddUrlButton().triggerClick();
        pumpMessagesFor (20);
        EXPECT_EQ (sounds->getStatusLabel().getText(), "Only http:// and https:// addresses can be downloaded.") << address;
    }
}

// A page's message tells of the sound it made: it stays while that sound plays, goes when another
// import or a preset replaces it, and the bar names the kind of sound that plays, not its preset's.
TEST_F (SamplerPageTest, MessagesThatToldOfASoundGoWhenTheSoundChanges)
{
    auto* samplerPanel = findOnly<SamplerPanel> (editor);
    auto* drumPanel = findOnly<DrumPanel> (editor);
    // The bar label is found by its fixed bounds on the editor.
    auto* barLabel = findAt<juce::Label> (editor, { 18, 58, 320, 22 });
    ASSERT_TRUE (samplerPanel != nullptr && drumPanel != nullptr && barLabel != nullptr);
    const auto samples = temp.child ("samples");
    samples.createDirectory();
    testing_support::writeWav (samples.getChildFile ("Kick.wav"), testing_support::makeSine (60.0, 44100.0, 4410, 0.5f), 44100.0);
    setMode (synthMode);
    // A synth preset saved now is loaded at the end to replace the drum kit's sound.
    ASSERT_TRUE (processor.presetManager.savePreset ("Lead - Plain"));
    FileChooserLauncher::ScopedAnswer answer ([samples] (const juce::String&, int) { return samples; });
    // Pumps messages for five editor timer intervals, so several frames run before each check.
    const auto frames = [] { pumpMessagesFor (5 * AmbrelEditor::timerIntervalMs); };

    setMode (samplerMode);
    findButton (*samplerPanel, "Import Folder")->triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return samplerPanel->getMessage().startsWith ("Imported"); }, 10000));
    frames();
    // The import's own change to the zones must not clear the message that reports it.
    EXPECT_EQ (samplerPanel->getMessage(), "Imported 1, skipped 0") << "the import's own change took its message away";

    setMode (drumMode);
    // The same scoped answer gives the drum import the same folder.
    findButton (*drumPanel, "Import Kit")->triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return drumPanel->getStatus().startsWith ("Assigned"); }, 10000));
    frames();
    // The kit import replaced the sampled sound, so the Sampler page's message must be gone while
    // the drum status stays.
    EXPECT_EQ (samplerPanel->getMessage(), "");
    EXPECT_TRUE (drumPanel->getStatus().startsWith ("Assigned")) << drumPanel->getStatus();
    EXPECT_TRUE (barLabel->getText().startsWith ("DRUMS")) << barLabel->getText();

    // Loading a preset clears the drum status, and the bar then names the synth kind.
    processor.presetManager.loadPreset ("Lead - Plain");
    frames();
    EXPECT_EQ (drumPanel->getStatus(), "");
    EXPECT_TRUE (barLabel->getText().startsWith ("SYNTH")) << barLabel->getText();
}
