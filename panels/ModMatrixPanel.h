#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "editor/FollowedSliderAttachment.h"

#include <memory>
#include <optional>
#include <vector>

// One node of the modulation graph: a source or destination choice and where it is drawn.
struct ModNode
{
    int id;
    juce::String name;
    float x = 0.0f, y = 0.0f;
};

// The synth's six modulation slots as a graph: sources on the left, destinations on the right and
// one animated wire per slot in use. Click a source, then a destination, to wire them into a slot;
// click a wire to select its slot, set its depth with the slider, or remove it. The slots live in
// the MOD<n>_SRC/_DST/_AMT parameters, which the panel writes itself (each edit one gesture, so hosts
// record it) and reads back on every paint, so presets and automation show at once. The depth slider
// is bound to the selected slot's amount as the editor's other sliders are to theirs: one gesture per
// drag, wheel notch or typed value, and the amount followed from any thread at the editor's next frame.
class ModMatrixPanel : public juce::Component, private juce::Timer
{
public:
    static constexpr int numSlots = 6;
    static constexpr float nodeHitRadius = 13.0f;
    static constexpr float wireHitDistance = 7.0f;
    static constexpr int wireHitSteps = 25; // samples at t = 0, 0.04, ..., 1
    static constexpr int compactWidth = 280;

    // The depth slider joins the followers the editor brings up to date once a frame.
    ModMatrixPanel (juce::AudioProcessorValueTreeState& parameters, ParameterFollowers& followers);
    ~ModMatrixPanel() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    const std::vector<ModNode>& getSources() const noexcept { return sources; }
    const std::vector<ModNode>& getDestinations() const noexcept { return destinations; }
    int getSelectedSlot() const noexcept { return selectedSlot; }
    int getPendingSource() const noexcept { return pendingSource; }

    // Where a node's name is drawn: the area and how the name sits in it. In the compact layout the
    // destinations stand closer together than a line of text, so every second one (by its place in
    // the column) has its name right of the node instead of left.
    struct NameLabel
    {
        juce::Rectangle<int> area;
        juce::Justification justification;
    };
    static NameLabel nameLabelOf (const ModNode& node, int indexInColumn, bool isSource, bool compact);
    static juce::Font nameFont (bool compact) { return juce::Font (compact ? 8.0f : 12.0f); }

    // The slot's wire from source to destination node.
    static juce::Path wirePath (const ModNode& source, const ModNode& destination);
    static juce::Point<float> wirePoint (const ModNode& source, const ModNode& destination, float t);

private:
    void timerCallback() override;
    void updateSlotControls();
    void bindDepthSlider();
    void removeSelectedSlot();
    void connectPendingSourceTo (const ModNode& destination);
    int wireAt (juce::Point<float> point) const;
    bool anyWireInUse() const;

    void setParameterValue (const juce::String& parameterId, float value);
    void setParameterValue (const juce::String& parameterId, int value);
    float rawValue (const juce::String& parameterId) const;
    int intValue (const juce::String& parameterId) const;
    static juce::String slotParameter (int slot, const char* suffix);

    void layoutNodeColumn (std::vector<ModNode>& nodes, float x);
    void drawWires (juce::Graphics&);
    void drawNodes (juce::Graphics&, const std::vector<ModNode>& nodes, bool areSources);
    static const ModNode* findNode (const std::vector<ModNode>& nodes, int id);

    struct WireEnds
    {
        const ModNode* source;
        const ModNode* destination;
    };
    // The nodes a slot (1-based) wires together; nothing when the slot is empty or names no node.
    std::optional<WireEnds> wireOfSlot (int slot) const;
    static const ModNode* nodeNear (const std::vector<ModNode>& nodes, juce::Point<float> point);
    bool isCompact() const { return getWidth() < compactWidth; }

    juce::AudioProcessorValueTreeState& parameters;
    ParameterFollowers& followers;
    std::vector<ModNode> sources;
    std::vector<ModNode> destinations;
    int pendingSource = 0;
    int selectedSlot = -1;
    juce::Point<float> hoverPoint;
    float phase = 0.0f;
    // Whether the last paint had wires to animate.
    bool wiresShown = false;
    juce::Slider depthSlider;
    // The selected slot's amount; none while no slot is selected.
    std::unique_ptr<FollowedSliderAttachment> depthAttachment;
    juce::TextButton removeButton { "Remove" };
    juce::Label hintLabel;
};
