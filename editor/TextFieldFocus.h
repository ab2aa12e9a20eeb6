#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Gives a text dialog's field the keyboard focus with its text selected, so that what the user types
// from the moment the dialog shows replaces the prefilled text. A window system takes the focus only
// for a window it already shows: a window just put on the desktop is not, and under a window manager
// it may be some frames later, so the focus is asked for again on each tick until the field holds it,
// the field goes, or the window system never lets it.
class TextFieldFocus : private juce::Timer
{
public:
    // Starts asking for the field's focus; the asking ends by itself.
    static void giveTo (juce::TextEditor& field);

    static constexpr int retryMilliseconds = 20;
    static constexpr int longestWaitMilliseconds = 5000;

private:
    explicit TextFieldFocus (juce::TextEditor& field);
    void timerCallback() override;
    // True once the field holds the focus with its text selected.
    bool tryToFocus();

    juce::Component::SafePointer<juce::TextEditor> field;
    int ticksLeft = longestWaitMilliseconds / retryMilliseconds;
};
