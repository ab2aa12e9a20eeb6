#include "editor/AmbrelEditor.h"
#include "editor/ControlLayout.h"
#include "editor/EditorProbe.h"
#include "editor/MidiNoteName.h"
#include "editor/SamplerPageLayout.h"
#include "editor/SamplerStatusLine.h"
#include "engine/processor/AmbrelProcessor.h"
#include "support/Parameters.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

using namespace editor_probe;

namespace
{
    class ModePagesTest : public ::testing::Test
    {
    protected:
        void setRaw (const juce::String& id, float value)
        {
            testing_support::setRawParameter (processor.parameters, id, value);
        }

        // The host sets the mode; the page follows at the editor's next frame.
        void setMode (float mode)
        {
            setRaw ("MODE", mode);
            editor.timerCallback();
        }

        // The slider, combo or switch that follows a parameter (at those bounds, when given): found by
        // moving the parameter.
        juce::Component* controlOf (const juce::String& id, juce::Rectangle<int> bounds = {})
        {
            auto* parameter = processor.parameters.getParameter (id);
            const float original = parameter->getValue();
            std::vector<std::pair<juce::Component*, double>> before;
            auto read = [] (juce::Component* c) -> double {
                if (auto* slider = dynamic_cast<juce::Slider*> (c))
                    return slider->getValue();
                if (auto* combo = dynamic_cast<juce::ComboBox*> (c))
                    return combo->getSelectedId();
                if (auto* toggle = dynamic_cast<juce::ToggleButton*> (c))
                    return toggle->getToggleState();
                return 0.0;
            };
            parameter->setValueNotifyingHost (0.0f);
            for (auto* child : editor.getChildren())
                before.push_back ({ child, read (child) });
            parameter->setValueNotifyingHost (1.0f);
            juce::Component* found = nullptr;
            for (auto& [child, value] : before)
                if (read (child) != value && (bounds.isEmpty() || child->getBounds() == bounds))
                    found = child;
            parameter->setValueNotifyingHost (original);
            return found;
        }

        AmbrelProcessor processor;
        AmbrelEditor editor { processor };
    };

    template <typename ComponentType>
    bool shows (juce::Component& editor)
    {
        auto* component = findOnly<ComponentType> (editor);
        return component != nullptr && component->isVisible();
    }
}

// What each page shows: one row per control or panel, one column per mode (Synth, Sampler, Drum).
TEST_F (ModePagesTest, EachModeShowsItsOwnControls)
{
    struct Row
    {
        juce::String what;
        std::function<bool()> visible;
        std::array<bool, 3> expected;
    };
    auto parameterControl = [this] (const juce::String& id, juce::Rectangle<int> bounds = {}) {
        auto* control = controlOf (id, bounds);
        EXPECT_NE (control, nullptr) << id;
        return [control] { return control != nullptr && control->isVisible(); };
    };

    std::vector<Row> rows {
        { "GateStepGrid", [this] { return shows<GateStepGrid> (editor); }, { true, false, false } },
        { "VUMeter", [this] { return shows<VUMeter> (editor); }, { true, true, false } },
        { "ModMatrixPanel", [this] { return shows<ModMatrixPanel> (editor); }, { true, false, false } },
        { "WaveformView", [this] { return shows<WaveformView> (editor); }, { false, true, false } },
        { "SamplerPanel", [this] { return shows<SamplerPanel> (editor); }, { false, true, false } },
        { "DrumPanel", [this] { return shows<DrumPanel> (editor); }, { false, false, true } },
        { "MappedKeyboard", [this] { return shows<MappedKeyboard> (editor); }, { true, true, true } },
        { "Match Sample", [this] { return findButton (editor, "Match Sample")->isVisible(); }, { true, false, false } },
        { "Synth tab", [this] { return findButton (editor, "Synth")->isVisible(); }, { true, true, true } },
    };
    for (const auto* id : { "SAMPLE_START", "SAMPLE_LEVEL", "SAMPLE_REVERSE", "SAMPLE_ONESHOT" })
        rows.push_back ({ id, parameterControl (id), { false, true, false } });
    for (const auto& spec : ControlLayout::controls())
    {
        if (spec.parameterId == "DELAY_DIVISION")
            continue; // shown by the sync switch alone
        const bool everyPage = spec.group == ControlGroup::everyPage;
        const auto& moved = SamplerPageLayout::movedControls();
        const bool onSamplerPage = std::any_of (moved.begin(), moved.end(), [&spec] (const SamplerPlacement& placement) {
            return spec.parameterId == placement.parameterId;
        });
        rows.push_back ({ spec.parameterId, parameterControl (spec.parameterId, spec.bounds),
                          { true, everyPage || onSamplerPage, everyPage } });
    }

    for (int mode : { 2, 1, 0, 1 })
    {
        setMode ((float) mode); // from the host: no click
        for (const auto& row : rows)
            EXPECT_EQ (row.visible(), row.expected[(size_t) mode]) << row.what << " in mode " << mode;
        EXPECT_EQ (editor.isAdvancedVisible(), mode == 0);
        EXPECT_EQ (editor.isModMatrixVisible(), mode == 0);
    }

    // Drum and Sampler pages keep the keyboard and the mod wheel on top of their panels.
    setMode (2.0f);
    auto& children = editor.getChildren();
    const auto indexOf = [&] (juce::Component* c) { return children.indexOf (c); };
    EXPECT_GT (indexOf (findOnly<MappedKeyboard> (editor)), indexOf (findOnly<DrumPanel> (editor)));
}

// Automation of the mode from the host's audio or automation thread switches the page at the editor's
// next frame, once, whatever the mode went through in between.
TEST_F (ModePagesTest, AModeAutomatedFromAnotherThreadSwitchesThePageAtTheNextFrame)
{
    auto& mode = *processor.parameters.getParameter ("MODE");
    std::thread automation ([&mode] {
        for (float choice : { 2.0f, 0.0f, 2.0f, 1.0f })
            mode.setValueNotifyingHost (mode.convertTo0to1 (choice));
    });
    automation.join();
    EXPECT_FALSE (shows<SamplerPanel> (editor));

    editor.timerCallback();
    EXPECT_TRUE (shows<SamplerPanel> (editor));
    EXPECT_FALSE (editor.isAdvancedVisible());
    EXPECT_TRUE (writeSnapshot (snapshot (editor), "page-sampler-from-automation.png"));
}

// A host that automates on its UI thread may move the mode many times between two frames: nothing
// switches before the next frame, which shows the last mode, once.
TEST_F (ModePagesTest, ManyModeChangesWithinAFrameSwitchThePageOnce)
{
    struct VisibilityChanges : juce::ComponentListener
    {
        void componentVisibilityChanged (juce::Component&) override { ++count; }
        int count = 0;
    };
    const std::array<juce::Component*, 3> pagePanels { findOnly<ModMatrixPanel> (editor), findOnly<SamplerPanel> (editor),
                                                       findOnly<DrumPanel> (editor) };
    std::array<VisibilityChanges, 3> changes;
    for (size_t i = 0; i < pagePanels.size(); ++i)
    {
        ASSERT_NE (pagePanels[i], nullptr);
        pagePanels[i]->addComponentListener (&changes[i]);
    }

    for (int i = 0; i < 20; ++i)
        setRaw ("MODE", (float) (i % 3)); // Synth, Sampler, Drum, ... ending on Sampler
    for (const auto& panel : changes)
        EXPECT_EQ (panel.count, 0);
    EXPECT_TRUE (shows<ModMatrixPanel> (editor));

    editor.timerCallback();
    EXPECT_TRUE (shows<SamplerPanel> (editor));
    EXPECT_EQ (changes[0].count, 1) << "the Synth page's panel hidden once";
    EXPECT_EQ (changes[1].count, 1) << "the Sampler page's panel shown once";
    EXPECT_EQ (changes[2].count, 0) << "the Drum page never shown";
    EXPECT_TRUE (writeSnapshot (snapshot (editor), "page-sampler-after-twenty-mode-changes.png"));

    editor.timerCallback();
    EXPECT_EQ (changes[0].count + changes[1].count + changes[2].count, 2) << "no switch without a change";
    for (size_t i = 0; i < pagePanels.size(); ++i)
        pagePanels[i]->removeComponentListener (&changes[i]);
}

// In a host the editor shows inside the host's window, and a switch lays the page out with the editor
// hidden for the moment: after every switch it shows again with each Sampler control in its place.
TEST_F (ModePagesTest, InAHostsWindowEverySwitchEndsShownAndLaidOut)
{
    juce::Component hostWindow;
    hostWindow.setSize (editor.getWidth(), editor.getHeight());
    hostWindow.addAndMakeVisible (editor);
    hostWindow.addToDesktop (0);
    hostWindow.setVisible (true);

    for (const float mode : { 1.0f, 0.0f, 2.0f, 1.0f, 1.0f })
    {
        setMode (mode);
        EXPECT_TRUE (editor.isShowing()) << mode;
        if (mode != 1.0f)
            continue;
        for (const auto& placement : SamplerPageLayout::movedControls())
        {
            if (juce::String (placement.parameterId) == "DELAY_DIVISION")
                continue; // shown by the sync switch alone
            auto* control = controlOf (placement.parameterId, placement.bounds);
            EXPECT_TRUE (control != nullptr && control->isShowing()) << placement.parameterId;
        }
    }
    hostWindow.removeFromDesktop();
    hostWindow.removeChildComponent (&editor);
}

// The advanced switch shows and hides exactly the advanced controls and their captions.
TEST_F (ModePagesTest, AdvancedSwitchTogglesExactlyTheAdvancedSet)
{
    auto visibleChildren = [this] {
        std::set<juce::Component*> visible;
        for (auto* child : editor.getChildren())
            if (child->isVisible())
                visible.insert (child);
        return visible;
    };
    ASSERT_TRUE (editor.isAdvancedVisible());
    const auto withAdvanced = visibleChildren();
    editor.setAdvancedVisible (false);
    EXPECT_FALSE (editor.isAdvancedVisible());
    const auto withoutAdvanced = visibleChildren();

    std::set<juce::Component*> hidden;
    for (auto* c : withAdvanced)
        if (withoutAdvanced.count (c) == 0)
            hidden.insert (c);
    EXPECT_EQ (withoutAdvanced.size() + hidden.size(), withAdvanced.size());

    std::set<juce::Component*> expected;
    int advancedCount = 0;
    for (const auto& spec : ControlLayout::controls())
    {
        auto* control = controlOf (spec.parameterId, spec.bounds);
        ASSERT_NE (control, nullptr) << spec.parameterId;
        const bool isHidden = hidden.count (control) > 0;
        EXPECT_EQ (isHidden, spec.group == ControlGroup::advanced) << spec.parameterId;
        advancedCount += spec.group == ControlGroup::advanced ? 1 : 0;
    }
    // 20 knobs, 4 combos and 9 drawbars, each with its caption.
    EXPECT_EQ (advancedCount, 33);
    EXPECT_EQ (hidden.size(), 66u);
    for (const auto* kept : { "UNISON_VOICES", "UNISON_SPREAD", "PITCH_ENV_AMT", "PITCH_ENV_DECAY" })
        EXPECT_TRUE (controlOf (kept)->isVisible()) << kept;

    editor.setAdvancedVisible (true);
    EXPECT_EQ (visibleChildren(), withAdvanced);
}

TEST (EditorMeterTest, RisesFastFallsSlowAndClamps)
{
    struct Case
    {
        float shown, output, expected;
    };
    const Case cases[] {
        { 0.0f, 1.0f, 0.55f },          // rises by 0.55 of the gap
        { 1.0f, 0.0f, 0.82f },          // falls by 0.18 of the gap
        { 1.0f, 5.0f, 1.165f },         // the target is clamped to 1.3
        { 1.3f, 2.0f, 1.3f },           // already at the clamp
        { 0.5f, -1.0f, 0.41f },         // a negative level counts as silence
        { 0.4f, 0.4f, 0.4f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (AmbrelEditor::smoothMeterLevel (c.shown, c.output), c.expected, 1.0e-6f)
            << c.shown << " " << c.output;
}

TEST_F (ModePagesTest, TimerFeedsTheMeterAndGridAndSettlesWhenIdle)
{
    auto* meter = findOnly<VUMeter> (editor);
    auto* grid = findOnly<GateStepGrid> (editor);
    processor.outputLevel = 2.0f;
    processor.playingGateStep = 5;
    editor.timerCallback();
    EXPECT_NEAR (meter->level, 0.55f * 1.3f, 1.0e-6f);
    EXPECT_EQ (grid->currentStep, 5);

    // Silence: the needle falls and comes to rest at exactly zero, after which a tick changes nothing.
    processor.outputLevel = 0.0f;
    processor.playingGateStep = -1;
    int ticks = 0;
    while (meter->level > 0.0f && ticks < 200)
    {
        editor.timerCallback();
        ++ticks;
    }
    EXPECT_EQ (meter->level, 0.0f);
    EXPECT_LT (ticks, 60);
    EXPECT_EQ (grid->currentStep, -1);
}

TEST (SamplerStatusLineTest, SummarisesTheZonesWhateverTheirOrder)
{
    auto zone = [] (int lo, int hi) {
        SampleZone z;
        z.loKey = lo;
        z.hiKey = hi;
        return z;
    };
    EXPECT_EQ (SamplerStatusLine::describe ({}, 44100.0), "0 zones loaded");
    EXPECT_EQ (SamplerStatusLine::describe ({ zone (36, 96) }, 44100.0),
               "1 zone loaded  |  Range: C2 - C7  |  Sample rate: 44100 Hz");
    // Zones out of key order: the span is the lowest and highest key over all of them.
    EXPECT_EQ (SamplerStatusLine::describe ({ zone (60, 71), zone (36, 47), zone (84, 96), zone (48, 59) }, 48000.7),
               "4 zones loaded  |  Range: C2 - C7  |  Sample rate: 48000 Hz");

    const std::pair<int, const char*> names[] { { 60, "C4" }, { 0, "C-1" }, { 61, "C#4" }, { 127, "G9" },
                                                { 11, "B-1" } };
    for (const auto& [note, name] : names)
        EXPECT_EQ (midiNoteName (note), name);
}

TEST_F (ModePagesTest, SamplerModeTimerWritesTheZoneSummary)
{
    auto* status = findAt<juce::Label> (editor, { 972, 862, 288, 14 });
    ASSERT_NE (status, nullptr);
    SampleZone high, low;
    high.loKey = 72;
    high.hiKey = 84;
    low.loKey = 40;
    low.hiKey = 50;
    processor.zones = { high, low };
    const auto summary = "2 zones loaded  |  Range: E2 - C6  |  Sample rate: "
                         + juce::String ((int) processor.getSampleRate()) + " Hz";

    editor.timerCallback();
    EXPECT_EQ (status->getText(), ""); // Synth mode leaves the line alone

    setMode (1.0f);
    status->setColour (juce::Label::textColourId, juce::Colour (AIStrip::failureColour));
    editor.timerCallback();
    EXPECT_EQ (status->getText(), summary);
    EXPECT_EQ (status->findColour (juce::Label::textColourId), juce::Colour (0xff998866)) << "the summary's own colour";

    // Leaving Sampler mode takes the summary away.
    setMode (0.0f);
    EXPECT_EQ (status->getText(), "");
    editor.timerCallback();
    EXPECT_EQ (status->getText(), "");
}

TEST_F (ModePagesTest, EqKnobsBecomeFadersOnTheSamplerPageOnly)
{
    auto* eqLow = dynamic_cast<juce::Slider*> (controlOf ("EQ_LOW"));
    ASSERT_NE (eqLow, nullptr);
    for (int mode : { 1, 0, 2, 1, 0 })
    {
        setMode ((float) mode);
        const bool sampler = mode == 1;
        EXPECT_EQ (eqLow->getSliderStyle(),
                   sampler ? juce::Slider::LinearVertical : juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (eqLow->getTextBoxWidth(), sampler ? 40 : 50);
        EXPECT_EQ (eqLow->getTextBoxHeight(), sampler ? 12 : 14);
    }
}

// All three pages as a musician sees them, written for people to look at.
TEST_F (ModePagesTest, SnapshotsOfAllThreePages)
{
    setRaw ("MOD1_SRC", 1.0f);
    setRaw ("MOD1_DST", 0.0f);
    setRaw ("MOD1_AMT", 0.6f);
    setRaw ("MOD2_SRC", 6.0f);
    setRaw ("MOD2_DST", 10.0f);
    setRaw ("MOD2_AMT", -0.8f);

    const std::pair<int, const char*> pages[] { { 0, "page-synth.png" }, { 1, "page-sampler.png" },
                                                { 2, "page-drum.png" } };
    for (const auto& [mode, file] : pages)
    {
        setMode ((float) mode);
        const auto image = snapshot (editor);
        ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 1280, 900));
        EXPECT_TRUE (writeSnapshot (image, file)) << file;

        // The selected tab is gold, the others dark.
        const std::array<juce::Point<int>, 3> tabCentres { { { 1007, 29 }, { 1074, 29 }, { 1138, 29 } } };
        for (int tab = 0; tab < 3; ++tab)
        {
            const auto pixel = image.getPixelAt (tabCentres[(size_t) tab].x - 20, tabCentres[(size_t) tab].y + 8);
            EXPECT_EQ (pixel.getBrightness() > 0.5f, tab == mode) << file << " tab " << tab;
        }
    }
}
