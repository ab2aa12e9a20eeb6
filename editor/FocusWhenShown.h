#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Gives a dialog the keyboard focus as soon as its window is on the screen, so that the keys the user
// presses from the moment it shows reach it: a box's own focus (or the child it hands the focus to), or
// a text field, whose text is then selected so typing replaces the prefilled text. A window system takes
// the focus only for a window it already shows: a window just put on the desktop is not, and under a
// window manager it may be some frames later, so the focus is asked for again on each tick until the
// component holds it, the component goes, or the window system never lets it. The keyboard is the user's:
// it is asked for only while the keys go to one of the program's windows (the user's action in it opened
// the dialog), and the asking ends once they go to another program's window (a key or click went there).
class FocusWhenShown : private juce::Timer
{
public:
    // Starts asking for the component's focus unless another program holds the keys; the asking ends by itself.
    static void giveTo (juce::Component& target);

    static constexpr int retryMilliseconds = 20;
    static constexpr int longestWaitMilliseconds = 5000;

private:
    explicit FocusWhenShown (juce::Component& target);
    void timerCallback() override;
    // True once the component or one of its children holds the focus (a text field with its text selected).
    bool tryToFocus();

    juce::Component::SafePointer<juce::Component> target;
    int ticksLeft = longestWaitMilliseconds / retryMilliseconds;
};
