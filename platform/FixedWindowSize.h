#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Platform
{
    // Keeps a desktop window at the one size its owner gives, and tells the window manager so: the
    // smallest and the largest size it may take are both that size. The framework writes those hints
    // and then, moving or sizing the window, writes a position over them, which leaves any size open to
    // a window manager's resize (openbox's Alt+drag) or another program's; so they are written again
    // after every move or resize, and a resize from outside is undone.
    class FixedWindowSize : private juce::ComponentListener
    {
    public:
        using Size = std::function<juce::Rectangle<int>()>;

        FixedWindowSize (juce::Component& window, Size sizeToKeep);
        ~FixedWindowSize() override;

        FixedWindowSize (const FixedWindowSize&) = delete;
        FixedWindowSize& operator= (const FixedWindowSize&) = delete;

        // Takes the size back if it moved and writes the hints (nothing while the window is not on the desktop).
        void apply();

    private:
        void componentMovedOrResized (juce::Component&, bool, bool) override { apply(); }
        void componentVisibilityChanged (juce::Component&) override { apply(); }
        void writeHints (juce::Rectangle<int> size);

        juce::Component& window;
        Size sizeToKeep;
    };
}
