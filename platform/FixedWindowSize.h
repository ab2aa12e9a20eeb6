#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Platform
{
    // Tells the window manager that a desktop window has one size, its own: the smallest and the largest
    // size it may take are both what it has. The framework writes those hints and then, moving or sizing
    // the window, writes a position over them, which leaves any size open to a window manager's resize
    // (openbox's Alt+drag). So they are written again after every move or resize of the window.
    class FixedWindowSize : private juce::ComponentListener
    {
    public:
        explicit FixedWindowSize (juce::Component& window);
        ~FixedWindowSize() override;

        FixedWindowSize (const FixedWindowSize&) = delete;
        FixedWindowSize& operator= (const FixedWindowSize&) = delete;

        // Writes the hints now (nothing while the window is not on the desktop).
        void apply();

    private:
        void componentMovedOrResized (juce::Component&, bool, bool) override { apply(); }
        void componentVisibilityChanged (juce::Component&) override { apply(); }

        juce::Component& window;
    };
}
