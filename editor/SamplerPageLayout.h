#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

// The look a moved control takes on the Sampler page.
enum class SamplerControlStyle
{
    asPlaced, // bounds only: switches, combos, strip sliders and the EQ faders (restyled by the page switch)
    fader26,  // vertical slider, editable 26 x 12 text box below
    knob44,   // rotary, editable 44 x 12 text box below
    knob48    // rotary, editable 48 x 12 text box below
};

// A Synth-page control that the Sampler page shows in a place of its own.
struct SamplerPlacement
{
    const char* parameterId;
    SamplerControlStyle style;
    juce::Rectangle<int> captionBounds;
    juce::Rectangle<int> bounds;
};

// A control of the Sampler page alone, bound to a sample parameter.
struct SampleControlSpec
{
    const char* caption;
    const char* parameterId;
    juce::Rectangle<int> captionBounds;
    juce::Rectangle<int> bounds;
};

// Where everything sits on the Sampler page; the Synth page's own places are in ControlLayout.
struct SamplerPageLayout
{
    static const std::vector<SamplerPlacement>& movedControls();
    // START, END, LOOP S, LOOP E, TUNE, PAN, LEVEL: horizontal sliders with their captions.
    static const std::array<SampleControlSpec, 7>& sampleSliders();
    // "Reverse" and "One-Shot" (their text is the caption; they have no caption bounds).
    static const std::array<SampleControlSpec, 2>& sampleToggles();

    static inline const juce::Rectangle<int> samplerPanel { 36, 180, 498, 260 };
    static inline const juce::Rectangle<int> samplerPanelElsewhere { 18, 102, 520, 288 };
    static inline const juce::Rectangle<int> waveformView { 680, 195, 560, 125 };
    static inline const juce::Rectangle<int> vuMeter { 1140, 470, 84, 50 };
    static inline const juce::Rectangle<int> aiStatusLine { 50, 684, 1180, 20 };
};
