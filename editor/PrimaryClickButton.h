#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A text button that only the primary mouse button presses: a right click (the gesture that asks
// for a context menu) starts nothing.
class PrimaryClickButton : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;

    void mouseDown (const juce::MouseEvent& event) override;
};
