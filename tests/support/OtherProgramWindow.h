#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// A window of another program on the test's display, on a connection of its own: the user's terminal
// or mail beside the instrument. It records the keys that reach it, so a test can tell whether what the
// user typed there stayed there.
namespace testing_support
{
    class OtherProgramWindow
    {
    public:
        // Puts the window on the screen (at the bottom right, away from the program's windows).
        OtherProgramWindow();
        ~OtherProgramWindow();

        bool isOpen() const;
        // The user clicked into it: it takes the keyboard focus.
        void takeFocus();
        // The user clicked into a window of the program: the focus goes there.
        void moveFocusTo (unsigned long window);
        bool holdsFocus() const;
        // Everything typed into it so far, Return as '\n'.
        juce::String typed();

    private:
        struct Connection;
        std::unique_ptr<Connection> connection;
        juce::String received;
    };
}
