#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// Redraws the part of the editor that another window of the program (a dialog, a message box, a menu)
// covered, once that window closes or moves. An X server without a compositor keeps the closed
// window's picture on the screen until the window beneath draws that area again, and the framework
// does not always learn that it has to.
class ClosedWindowRepainter : private juce::Timer
{
public:
    explicit ClosedWindowRepainter (juce::Component& editor);
    ~ClosedWindowRepainter() override;

private:
    struct ShownWindow
    {
        juce::Component::SafePointer<juce::Component> window;
        juce::Rectangle<int> screenBounds;
    };

    void timerCallback() override;
    std::vector<ShownWindow> windowsOverEditor() const;

    juce::Component& editor;
    std::vector<ShownWindow> shown;
};
