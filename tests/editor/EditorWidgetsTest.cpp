/*
 * Tests the editor's small drawn widgets (the gate step grid, the tinted keyboard, the level meter
 * and the waveform view) by calling their hit-testing and mouse handlers directly and by reading
 * pixels from snapshots. The grid tests share a fixture that builds a parameter tree on a bare
 * processor and a 300 by 34 grid over it, so clicks write straight into that tree and can be read
 * back as raw values. The waveform tests use a full processor whose zone list is edited by hand
 * before each poll of its first zone.
 */
#include "editor/EditorProbe.h"
#include "editor/GateStepGrid.h"
#include "editor/MappedKeyboard.h"
#include "editor/VUMeter.h"
#include "editor/WaveformView.h"
#include "engine/common/ParameterLayout.h"
#include "engine/processor/AmbrelProcessor.h"
#include "support/MessagePump.h"
#include "support/Parameters.h"
#include "support/SampleFixtures.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace editor_probe;

namespace
{
    class GateStepGridTest : public ::testing::Test
    {
    protected:
        // The 300 by 34 size is the one the hit-test cases and pixel positions below are worked
        // out for.
        GateStepGridTest() { grid.setSize (300, 34); }

        float raw (const juce::String& id) { return tree.getRawParameterValue (id)->load(); }

        testing_support::BareProcessor host;
        // The grid reads and writes the parameters of this tree, so the tree must be built before
        // the grid, as member order here ensures.
        juce::AudioProcessorValueTreeState tree { host, nullptr, "PARAMETERS", createParameterLayout() };
        GateStepGrid grid { tree };
    };

    // Exact comparison: different bounds fail at once, otherwise every pixel must match, so even a
    // one-pixel change in drawing counts as different.
    bool imagesEqual (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }
}

TEST_F (GateStepGridTest, ClicksLandOnTheStepAndRowUnderThePointer)
{
    // Of the 34 pixels, the top 8 are the retrigger strip and the other 26 split into three level
    // rows of about 8.67 each.
    EXPECT_FLOAT_EQ (GateStepGrid::stripHeight (34.0f), 8.0f);

    struct Case
    {
        juce::Point<float> at;
        int step, level;
    };
    // With 16 steps across 300 pixels each step is 18.75 wide, so x 45 gives 45 / 18.75 = 2.4, the
    // third step; y 30 is 22 below the strip, 22 / 8.67 = 2.5, the third row from the top, which
    // is level 1, while the top row is level 3.
    const Case cases[] {
        { { 45.0f, 30.0f }, 3, 1 },    // the Part's example: step 3, bottom row
        { { 0.0f, 9.0f }, 1, 3 },      // just under the strip: top row
        { { 299.0f, 20.0f }, 16, 2 },  // right edge, middle row
        { { -12.0f, 20.0f }, 1, 2 },   // left of the grid counts as step 1
        { { 150.0f, 7.9f }, 9, 0 },    // the retrigger strip
        { { 500.0f, 60.0f }, 16, 1 },  // beyond the grid: clamped
    };
    for (const auto& c : cases)
    {
        const auto hit = GateStepGrid::hitAt (c.at, 300.0f, 34.0f, 16);
        EXPECT_EQ (hit.step, c.step) << c.at.toString();
        EXPECT_EQ (hit.level, c.level) << c.at.toString();
    }
}

TEST_F (GateStepGridTest, ClicksWriteLevelsAndRetriggersAsGestures)
{
    auto* step3 = tree.getParameter ("GATE_STEP_3");
    int gestures = 0;
    struct Counter : juce::AudioProcessorParameter::Listener
    {
        int& count;
        explicit Counter (int& c) : count (c) {}
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool starting) override { count += starting ? 1 : 0; }
    } counter (gestures);
    // The listener counts only gesture starts, so three clicks must open three gestures on the
    // step's parameter.
    step3->addListener (&counter);

    clickAt (grid, { 45.0f, 30.0f });
    EXPECT_FLOAT_EQ (raw ("GATE_STEP_3"), 1.0f);
    clickAt (grid, { 45.0f, 10.0f });
    EXPECT_FLOAT_EQ (raw ("GATE_STEP_3"), 3.0f);
    // A click on the row that is already lit turns the step off rather than keeping it at 3.
    clickAt (grid, { 45.0f, 10.0f }); // the lit row again: off
    EXPECT_FLOAT_EQ (raw ("GATE_STEP_3"), 0.0f);
    EXPECT_EQ (gestures, 3);
    step3->removeListener (&counter);

    // The retrigger is compared with its starting value, not a fixed one: the first strip click
    // must change it and a second click must bring it back.
    const float retrigger = raw ("GATE_RETRIG_3");
    clickAt (grid, { 45.0f, 2.0f });
    EXPECT_NE (raw ("GATE_RETRIG_3"), retrigger);
    clickAt (grid, { 45.0f, 2.0f });
    EXPECT_FLOAT_EQ (raw ("GATE_RETRIG_3"), retrigger);
}

TEST_F (GateStepGridTest, DrawsLitRowsAndThePlayingStep)
{
    testing_support::setRawParameter (tree, "GATE_STEP_1", 3.0f);
    testing_support::setRawParameter (tree, "GATE_STEP_2", 0.0f);
    auto image = snapshot (grid);
    // The sample point is the middle of the top row: 8 + 8.67 / 2 rounds down to y 12; x 9 lies in
    // step 1, set to level 3, and x 28 in step 2, set to 0.
    const float rowHeight = (34.0f - 8.0f) / 3.0f;
    EXPECT_EQ (image.getPixelAt (9, (int) (8.0f + rowHeight / 2.0f)), juce::Colour (0xff4a9152));
    EXPECT_EQ (image.getPixelAt (28, (int) (8.0f + rowHeight / 2.0f)), juce::Colour (0xff231c11));

    const auto withoutStep = image.getPixelAt (1, 20);
    // A zero-based current step of 0 outlines the first step, whose left edge passes through x 1.
    grid.currentStep = 0;
    EXPECT_NE (snapshot (grid).getPixelAt (1, 20), withoutStep); // the outline's left edge
}

TEST (MappedKeyboardTest, TintsTheKeysThatZonesCover)
{
    juce::MidiKeyboardState state;
    MappedKeyboard keyboard (state, juce::KeyboardComponentBase::horizontalKeyboard);
    keyboard.setAvailableRange (48, 84);
    keyboard.setLowestVisibleKey (48);
    keyboard.setScrollButtonsVisible (false);
    keyboard.setKeyWidth (20.0f);
    // 22 white keys at 20 pixels each cover notes 48 to 84 exactly, so no key is cut off or
    // scaled.
    keyboard.setSize (20 * 22, 80);

    // A black key is sampled at its centre, a white key 6 pixels above its bottom, below where the
    // black keys overlap it.
    auto keyPixel = [&] (const juce::Image& image, int note) {
        const auto area = keyboard.getRectangleForKey (note);
        const bool black = juce::MidiMessage::isMidiNoteBlack (note);
        return image.getPixelAt ((int) area.getCentreX(), (int) (black ? area.getCentreY() : area.getBottom() - 6));
    };

    const auto plain = snapshot (keyboard);
    // Thirteen notes from 60 cover 60 to 72; the notes checked below include both ends, a black
    // key inside, and neighbours just outside.
    keyboard.mappedNotes.setRange (60, 13, true);
    const auto tinted = snapshot (keyboard);

    for (int note : { 60, 61, 66, 71, 72 })
    {
        EXPECT_NE (keyPixel (tinted, note), keyPixel (plain, note)) << note;
        EXPECT_GT (keyPixel (tinted, note).getBlue(), keyPixel (tinted, note).getRed()) << note;
    }
    for (int note : { 59, 73, 74 })
        EXPECT_EQ (keyPixel (tinted, note), keyPixel (plain, note)) << note;

    keyboard.mappedNotes.clear();
    // Clearing the mapped notes must bring back exactly the untinted drawing.
    EXPECT_TRUE (imagesEqual (snapshot (keyboard), plain));
}

// The keys name their octave as the zone list, status line and chooser titles do.
TEST (MappedKeyboardTest, NamesNoteSixtyCFour)
{
    juce::MidiKeyboardState state;
    MappedKeyboard keyboard (state, juce::KeyboardComponentBase::horizontalKeyboard);
    // Only C keys carry text; 61 and 62 give an empty string.
    const std::pair<int, const char*> names[] { { 24, "C1" }, { 60, "C4" }, { 72, "C5" }, { 0, "C-1" }, { 61, "" },
                                                { 62, "" } };
    for (const auto& [note, name] : names)
        EXPECT_EQ (keyboard.getWhiteNoteText (note), name) << note;
}

TEST (VUMeterTest, LevelsBeyondTheScaleDrawAtItsEnds)
{
    VUMeter meter;
    meter.setSize (150, 56);
    auto drawn = [&] (float level) {
        meter.level = level;
        return snapshot (meter);
    };

    // Levels above 1 or below 0 must draw the same as the scale's ends, while a level inside the
    // scale must differ.
    EXPECT_TRUE (imagesEqual (drawn (1.3f), drawn (1.0f)));
    EXPECT_TRUE (imagesEqual (drawn (-0.2f), drawn (0.0f)));
    EXPECT_FALSE (imagesEqual (drawn (0.5f), drawn (1.0f)));
    EXPECT_FLOAT_EQ (VUMeter::needleAngle (1.3f), VUMeter::scaleStart + VUMeter::scaleSpan);
    // A level of 0.78 is where the red zone begins on the needle's arc.
    EXPECT_NEAR (VUMeter::needleAngle (0.78f), VUMeter::redZoneStart, 1.0e-3f);
}

class WaveformViewTest : public ::testing::Test
{
protected:
    WaveformViewTest() { view.setSize (560, 125); }

    bool showsPlaceholder()
    {
        // The placeholder leaves the dark face untouched where the thumbnail would fill its area.
        return snapshot (view).getPixelAt (10, 10) == juce::Colour (0xff15110c);
    }

    AmbrelProcessor processor;
    WaveformView view { processor };
};

TEST_F (WaveformViewTest, ShowsAPlaceholderWithoutAReadableFirstZone)
{
    view.pollFirstZone();
    EXPECT_FALSE (view.hasThumbnail());
    EXPECT_TRUE (showsPlaceholder());

    TempFolder folder;
    processor.zones.push_back ({});
    // Neither a missing file nor a path to a folder may give a thumbnail.
    for (const auto& path : { folder.child ("missing.wav").getFullPathName(), folder.get().getFullPathName() })
    {
        processor.zones.front().filePath = path;
        view.pollFirstZone();
        EXPECT_FALSE (view.hasThumbnail()) << path;
        EXPECT_TRUE (showsPlaceholder()) << path;
    }
}

TEST_F (WaveformViewTest, DrawsTheFirstZonesSampleWithItsMarkers)
{
    TempFolder folder;
    const auto wav = folder.child ("tone.wav");
    testing_support::writeWav (wav, testing_support::makeSine (220.0, 44100.0, 44100), 44100.0);
    processor.zones.push_back ({});
    processor.zones.front().filePath = wav.getFullPathName();

    view.pollFirstZone();
    // The thumbnail is read in the framework's background thread.
    for (int i = 0; i < 400 && ! view.hasThumbnail(); ++i)
        pumpMessagesFor (25);
    ASSERT_TRUE (view.hasThumbnail());
    EXPECT_FALSE (showsPlaceholder());

    testing_support::setRawParameter (processor.parameters, "SAMPLE_START", 0.5f);
    const auto image = snapshot (view);
    // The view insets the waveform by 6 pixels on each side of its 560, leaving 548, so a start of
    // 0.5 puts the marker at 6 + 274 = 280.
    const int markerX = 6 + juce::roundToInt (548.0f * 0.5f);
    const auto marker = image.getPixelAt (markerX, 12);
    EXPECT_GT (marker.getBrightness(), 0.8f);
    EXPECT_GT (image.getPixelAt (markerX + 3, 62).getRed(), 0x60); // the gold waveform near the middle line
}
