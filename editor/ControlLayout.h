#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// How a table-built control looks and behaves.
enum class ControlStyle
{
    knob,        // rotary, editable 50 x 14 text box below, caption above
    fader,       // built as a knob, then a vertical slider with a 44 x 12 text box below
    bigKnob,     // a knob without text box; its caption is painted, the label is laid out empty
    macroFader,  // vertical slider without text box, 9-point caption
    drawbar,     // vertical slider without text box, coloured track, 9-point caption, hidden at first
    combo,       // items with ids from 1 and a caption
    stripCombo,  // items with ids from 1, no caption
    stripSlider, // horizontal slider with its editable text box on the right
    toggle
};

// Which page decides whether a control shows.
enum class ControlGroup
{
    everyPage, // the top strip: shown whatever the mode
    synthPage, // shown in Synth mode only
    advanced   // shown and hidden together with the other advanced controls (Synth mode)
};

// One parameter-bound control: what it binds, what it says and where it sits on the Synth page.
struct ControlSpec
{
    juce::String parameterId;
    juce::String caption;
    ControlStyle style;
    ControlGroup group;
    juce::Rectangle<int> captionBounds {};
    juce::Rectangle<int> bounds {};
    juce::String tooltip {};
    juce::StringArray items {};
    // Toggles: text colour; drawbars: track colour. 0 keeps the style's own colour.
    juce::uint32 colour = 0;
    // Toggles: tick colour. 0 keeps the style's own colour.
    juce::uint32 tickColour = 0;
    // Strip sliders: the width of the text box on their right.
    int textBoxWidth = 0;
};

// A painted section of the Synth page and the rectangle its controls stay inside.
struct SectionSpec
{
    juce::String title;
    juce::Rectangle<int> bounds {};
};

struct ControlLayout
{
    // Every control the editor builds from a table, in the order they are made.
    static const std::vector<ControlSpec>& controls();
    // The Synth page's sections, each holding the controls whose bounds lie in it.
    static const std::vector<SectionSpec>& synthSections();
    // The one control of that parameter, or null.
    static const ControlSpec* find (const juce::String& parameterId);
};
