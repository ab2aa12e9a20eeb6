#include "editor/EditorProbe.h"
#include "editor/ParameterFollowers.h"
#include "engine/common/ParameterLayout.h"
#include "panels/ModMatrixPanel.h"
#include "support/Parameters.h"

#include <gtest/gtest.h>

#include <thread>

using namespace editor_probe;

namespace
{
    // Counts every gesture and value change of the slot parameters, as a recording host sees them.
    class SlotRecorder : private juce::AudioProcessorParameter::Listener
    {
    public:
        explicit SlotRecorder (juce::AudioProcessorValueTreeState& tree)
        {
            for (int n = 1; n <= 6; ++n)
                for (const auto* suffix : { "_SRC", "_DST", "_AMT" })
                    watched.push_back (tree.getParameter ("MOD" + juce::String (n) + suffix));
            for (auto* parameter : watched)
                parameter->addListener (this);
        }
        ~SlotRecorder() override
        {
            for (auto* parameter : watched)
                parameter->removeListener (this);
        }

        int begun = 0, ended = 0, changes = 0;

    private:
        void parameterValueChanged (int, float) override { ++changes; }
        void parameterGestureChanged (int, bool starting) override { ++(starting ? begun : ended); }

        std::vector<juce::AudioProcessorParameter*> watched;
    };

    class ModMatrixPanelTest : public ::testing::Test
    {
    protected:
        ModMatrixPanelTest() { panel.setSize (194, 152); }

        float raw (const juce::String& id) { return tree.getRawParameterValue (id)->load(); }
        void setRaw (const juce::String& id, float value) { testing_support::setRawParameter (tree, id, value); }
        float slot (int n, const char* suffix) { return raw ("MOD" + juce::String (n) + suffix); }

        const ModNode& source (const juce::String& name) { return nodeNamed (panel.getSources(), name); }
        const ModNode& destination (const juce::String& name) { return nodeNamed (panel.getDestinations(), name); }
        static const ModNode& nodeNamed (const std::vector<ModNode>& nodes, const juce::String& name)
        {
            for (const auto& node : nodes)
                if (node.name == name)
                    return node;
            throw std::runtime_error ("no node " + name.toStdString());
        }

        void click (const ModNode& node) { clickAt (panel, { node.x + 2.0f, node.y - 2.0f }); }
        void wire (const juce::String& from, const juce::String& to)
        {
            click (source (from));
            click (destination (to));
        }

        juce::Slider& depthSlider() { return *findOnly<juce::Slider> (panel); }
        juce::TextButton& removeButton() { return *findButton (panel, "Remove"); }

        // The editor's next frame, for the depth slider.
        void nextFrame() { followers.showChangedValues(); }

        void selectWire (const juce::String& from, const juce::String& to)
        {
            clickAt (panel, ModMatrixPanel::wirePoint (source (from), destination (to), 0.5f));
        }

        testing_support::BareProcessor host;
        juce::AudioProcessorValueTreeState tree { host, nullptr, "PARAMETERS", createParameterLayout() };
        ParameterFollowers followers;
        ModMatrixPanel panel { tree, followers };
    };
}

TEST_F (ModMatrixPanelTest, WiringFillsTheFirstFreeSlotAsGestures)
{
    SlotRecorder recorder (tree);
    wire ("LFO 1", "Cutoff");
    EXPECT_EQ (slot (1, "_SRC"), 1.0f);
    EXPECT_EQ (slot (1, "_DST"), 0.0f);
    EXPECT_EQ (slot (1, "_AMT"), 0.5f);
    EXPECT_EQ (panel.getSelectedSlot(), 0);
    EXPECT_EQ (panel.getPendingSource(), 0);
    EXPECT_DOUBLE_EQ (depthSlider().getValue(), 0.5);
    EXPECT_TRUE (depthSlider().isEnabled());
    EXPECT_EQ (recorder.begun, 3);
    EXPECT_EQ (recorder.ended, 3);
    EXPECT_GE (recorder.changes, 3);

    // The same pair again selects the same slot and keeps its depth.
    setRaw ("MOD1_AMT", -0.3f);
    wire ("Velocity", "Amp");
    wire ("LFO 1", "Cutoff");
    EXPECT_EQ (panel.getSelectedSlot(), 0);
    EXPECT_NEAR (slot (1, "_AMT"), -0.3f, 1.0e-6f);
    EXPECT_EQ (slot (2, "_SRC"), 5.0f);
    EXPECT_EQ (slot (2, "_DST"), 10.0f);
}

TEST_F (ModMatrixPanelTest, ASeventhWireIsRefused)
{
    const char* pairs[][2] { { "LFO 1", "Cutoff" }, { "LFO 2", "Pitch" },  { "Filter Env", "FM" },
                             { "Amp Env", "PWM" },  { "Velocity", "Amp" }, { "Mod Wheel", "Reso" } };
    for (const auto& pair : pairs)
        wire (pair[0], pair[1]);
    EXPECT_EQ (panel.getSelectedSlot(), 5);

    // Clicking the source clears the selection; the refused wire leaves it cleared.
    SlotRecorder recorder (tree);
    wire ("Random", "Sync");
    EXPECT_EQ (recorder.changes, 0);
    EXPECT_EQ (panel.getSelectedSlot(), -1);
    EXPECT_EQ (panel.getPendingSource(), 0);
    for (int n = 1; n <= 6; ++n)
        EXPECT_NE (slot (n, "_SRC"), 7.0f);
}

TEST_F (ModMatrixPanelTest, SourceClicksPendAndCancel)
{
    click (source ("Amp Env"));
    EXPECT_EQ (panel.getPendingSource(), 4);
    click (source ("Amp Env"));
    EXPECT_EQ (panel.getPendingSource(), 0);

    // A destination without a pending source only selects a wire under it, or nothing.
    click (destination ("Tremolo"));
    EXPECT_EQ (panel.getSelectedSlot(), -1);
    EXPECT_EQ (slot (1, "_SRC"), 0.0f);
}

TEST_F (ModMatrixPanelTest, ClickingAWireSelectsItsSlotAndTheSliderSetsItsDepth)
{
    setRaw ("MOD3_SRC", 2.0f);
    setRaw ("MOD3_DST", 3.0f);
    setRaw ("MOD3_AMT", 0.25f);
    const auto& from = source ("LFO 2");
    const auto& to = destination ("Osc Mix");

    // A click a little beside the wire's middle.
    clickAt (panel, ModMatrixPanel::wirePoint (from, to, 0.5f).translated (0.0f, 3.0f));
    EXPECT_EQ (panel.getSelectedSlot(), 2);

    clickAt (panel, ModMatrixPanel::wirePoint (from, to, 0.5f));
    ASSERT_EQ (panel.getSelectedSlot(), 2);
    EXPECT_DOUBLE_EQ (depthSlider().getValue(), 0.25);
    SlotRecorder recorder (tree);
    typeInto (depthSlider(), "-0.7");
    EXPECT_NEAR (slot (3, "_AMT"), -0.7f, 1.0e-6f);
    EXPECT_EQ (recorder.begun, 1);
    EXPECT_EQ (recorder.ended, 1);

    // Empty space clears the selection; the slider then writes nothing.
    clickAt (panel, { 97.0f, 5.0f });
    EXPECT_EQ (panel.getSelectedSlot(), -1);
    EXPECT_FALSE (depthSlider().isEnabled());
    depthSlider().setValue (0.9, juce::sendNotificationSync);
    EXPECT_NEAR (slot (3, "_AMT"), -0.7f, 1.0e-6f);
}

// Each hand on the depth slider (a drag through many values, a wheel notch, a typed value) reaches
// the host as one gesture on the selected slot's amount.
TEST_F (ModMatrixPanelTest, EachDepthEditIsOneGesture)
{
    wire ("LFO 1", "Cutoff");
    ASSERT_EQ (panel.getSelectedSlot(), 0);

    struct Edit
    {
        const char* what;
        std::function<void (juce::Slider&)> act;
        int fewestChanges;
    };
    const Edit edits[] {
        { "drag", [] (juce::Slider& slider) { dragInSteps (slider, { -40.0f, 0.0f }, 6); }, 3 },
        { "wheel notch", [] (juce::Slider& slider) { wheelNotch (slider, 0.25f); }, 1 },
        { "typed value", [] (juce::Slider& slider) { typeInto (slider, "0.35"); }, 1 },
    };
    for (const auto& edit : edits)
    {
        const float before = slot (1, "_AMT");
        SlotRecorder recorder (tree);
        edit.act (depthSlider());
        EXPECT_NE (slot (1, "_AMT"), before) << edit.what;
        EXPECT_EQ (recorder.begun, 1) << edit.what;
        EXPECT_EQ (recorder.ended, 1) << edit.what;
        EXPECT_GE (recorder.changes, edit.fewestChanges) << edit.what;
    }
    EXPECT_NEAR (slot (1, "_AMT"), 0.35f, 1.0e-6f);
}

// The host moves the selected slot's amount from its own thread: the slider shows it at the next
// frame, and the next wheel notch moves on from there instead of from the value shown before.
TEST_F (ModMatrixPanelTest, TheDepthFollowsTheHostAndTheNextEditStartsThere)
{
    wire ("LFO 1", "Cutoff");
    ASSERT_DOUBLE_EQ (depthSlider().getValue(), 0.5);
    auto& amount = *tree.getParameter ("MOD1_AMT");
    std::thread automation ([&amount] { amount.setValueNotifyingHost (amount.convertTo0to1 (-0.8f)); });
    automation.join();
    EXPECT_DOUBLE_EQ (depthSlider().getValue(), 0.5) << "left for the next frame";

    nextFrame();
    EXPECT_NEAR (depthSlider().getValue(), -0.8, 1.0e-6);
    wheelNotch (depthSlider(), 0.25f);
    EXPECT_GT (slot (1, "_AMT"), -0.8f);
    EXPECT_LT (slot (1, "_AMT"), -0.6f);

    // On the message thread (a preset, a host that automates on its UI thread) it shows at once.
    setRaw ("MOD1_AMT", 0.2f);
    EXPECT_NEAR (depthSlider().getValue(), 0.2, 1.0e-6);
}

// The slider belongs to the selected slot alone: another slot's amount never moves it or is written
// by it, and with no slot selected it shows 0 and follows nothing.
TEST_F (ModMatrixPanelTest, SelectingAnotherWireRebindsTheDepth)
{
    wire ("LFO 1", "Cutoff");
    wire ("Velocity", "Amp");
    ASSERT_EQ (panel.getSelectedSlot(), 1);
    setRaw ("MOD1_AMT", 0.3f);
    nextFrame();
    EXPECT_DOUBLE_EQ (depthSlider().getValue(), 0.5);

    selectWire ("LFO 1", "Cutoff");
    ASSERT_EQ (panel.getSelectedSlot(), 0);
    EXPECT_NEAR (depthSlider().getValue(), 0.3, 1.0e-6);
    typeInto (depthSlider(), "-0.6");
    EXPECT_NEAR (slot (1, "_AMT"), -0.6f, 1.0e-6f);
    EXPECT_NEAR (slot (2, "_AMT"), 0.5f, 1.0e-6f);

    clickAt (panel, { 97.0f, 5.0f });
    ASSERT_EQ (panel.getSelectedSlot(), -1);
    EXPECT_DOUBLE_EQ (depthSlider().getValue(), 0.0);
    setRaw ("MOD1_AMT", 0.9f);
    nextFrame();
    EXPECT_DOUBLE_EQ (depthSlider().getValue(), 0.0);
}

// Samples are counted, so the wire's very end (t = 1) is always tried: a click just past the end,
// out of reach of every other sample, still selects the wire.
TEST_F (ModMatrixPanelTest, TheWireEndIsFoundByItsLastSample)
{
    panel.setSize (600, 400);
    setRaw ("MOD1_SRC", 1.0f);
    setRaw ("MOD1_DST", 10.0f);
    const auto& from = source ("LFO 1");
    const auto& to = destination ("Amp");
    const auto end = ModMatrixPanel::wirePoint (from, to, 1.0f);
    EXPECT_FLOAT_EQ (end.x, to.x);
    EXPECT_FLOAT_EQ (end.y, to.y);
    const auto pastEnd = end.translated (6.0f, 0.0f);
    EXPECT_GT (ModMatrixPanel::wirePoint (from, to, 0.96f).getDistanceFrom (pastEnd),
               ModMatrixPanel::wireHitDistance);

    clickAt (panel, pastEnd);
    EXPECT_EQ (panel.getSelectedSlot(), 0);
}

TEST_F (ModMatrixPanelTest, RemoveEmptiesTheSlotForTheNextWire)
{
    wire ("LFO 1", "Cutoff");
    wire ("LFO 2", "Pitch");
    EXPECT_EQ (panel.getSelectedSlot(), 1);

    SlotRecorder recorder (tree);
    removeButton().onClick();
    EXPECT_EQ (slot (2, "_SRC"), 0.0f);
    EXPECT_EQ (slot (2, "_AMT"), 0.0f);
    EXPECT_EQ (slot (2, "_DST"), 1.0f); // the destination stays
    EXPECT_EQ (recorder.begun, 2);
    EXPECT_EQ (panel.getSelectedSlot(), -1);
    EXPECT_FALSE (removeButton().isEnabled());

    wire ("Random", "FM");
    EXPECT_EQ (slot (2, "_SRC"), 7.0f);
    EXPECT_EQ (slot (2, "_AMT"), 0.5f);
}

// Wires are drawn from the parameters at every paint: a preset or the host changing a slot shows
// without any click, and an emptied slot leaves no wire.
TEST_F (ModMatrixPanelTest, PaintsWiresFromTheParameters)
{
    panel.setSize (600, 400);
    const auto& from = source ("Mod Wheel");
    const auto& to = destination ("Amp");
    const auto middle = ModMatrixPanel::wirePoint (from, to, 0.5f).toInt();
    const auto empty = snapshot (panel).getPixelAt (middle.x, middle.y);

    setRaw ("MOD4_SRC", 6.0f);
    setRaw ("MOD4_DST", 10.0f);
    setRaw ("MOD4_AMT", -1.0f);
    const auto image = snapshot (panel);
    const auto wirePixel = image.getPixelAt (middle.x, middle.y);
    EXPECT_NE (wirePixel, empty);
    EXPECT_GT (wirePixel.getRed(), wirePixel.getBlue()); // orange: a negative depth
    EXPECT_TRUE (writeSnapshot (image, "mod-matrix-full.png"));

    setRaw ("MOD4_SRC", 0.0f);
    EXPECT_EQ (snapshot (panel).getPixelAt (middle.x, middle.y), empty);
}

TEST_F (ModMatrixPanelTest, CompactAndFullLayouts)
{
    struct Case
    {
        int width, height;
        bool hint;
        juce::Rectangle<int> remove, slider;
        float sourceX, firstY;
    };
    const Case cases[] {
        { 194, 152, false, { 138, 130, 50, 18 }, { 4, 130, 130, 18 }, 46.0f, 34.0f },
        { 600, 400, true, { 504, 366, 80, 24 }, { 150, 366, 280, 24 }, 96.0f, 44.0f },
    };
    for (const auto& c : cases)
    {
        panel.setSize (c.width, c.height);
        juce::Label* hint = nullptr;
        for (auto* child : panel.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                hint = label;
        ASSERT_NE (hint, nullptr);
        EXPECT_EQ (hint->isVisible(), c.hint) << c.width;
        EXPECT_EQ (removeButton().getBounds(), c.remove) << c.width;
        EXPECT_EQ (depthSlider().getBounds(), c.slider) << c.width;
        EXPECT_FLOAT_EQ (panel.getSources().front().x, c.sourceX);
        EXPECT_FLOAT_EQ (panel.getSources().front().y, c.firstY);
        EXPECT_FLOAT_EQ (panel.getDestinations().back().x, (float) c.width - c.sourceX);
    }
    setRaw ("MOD1_SRC", 3.0f);
    setRaw ("MOD1_DST", 2.0f);
    setRaw ("MOD1_AMT", 0.7f);
    panel.setSize (194, 152);
    const auto scaled = panel.createComponentSnapshot (panel.getLocalBounds(), true, 3.0f);
    EXPECT_TRUE (writeSnapshot (scaled, "mod-matrix-compact-x3.png"));
}

// No two names or controls of the panel share a pixel in the editor's compact size, where eleven
// destinations stand closer together than a line of text.
TEST_F (ModMatrixPanelTest, NothingDrawnOverlaps)
{
    ASSERT_LT (panel.getWidth(), ModMatrixPanel::compactWidth);
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> drawn;
    const auto addNames = [&] (const std::vector<ModNode>& nodes, bool areSources) {
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            const auto label = ModMatrixPanel::nameLabelOf (nodes[i], (int) i, areSources, true);
            drawn.push_back ({ nodes[i].name, textArea (nodes[i].name, ModMatrixPanel::nameFont (true), label.area,
                                                        label.justification) });
        }
    };
    addNames (panel.getSources(), true);
    addNames (panel.getDestinations(), false);
    for (auto* child : panel.getChildren())
        if (child->isVisible())
            drawn.push_back ({ "control", child->getBounds() });

    for (size_t i = 0; i < drawn.size(); ++i)
    {
        EXPECT_TRUE (panel.getLocalBounds().contains (drawn[i].second)) << drawn[i].first;
        for (size_t j = i + 1; j < drawn.size(); ++j)
            EXPECT_FALSE (drawn[i].second.intersects (drawn[j].second)) << drawn[i].first << " and " << drawn[j].first;
    }
}
