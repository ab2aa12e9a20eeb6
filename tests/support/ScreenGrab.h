#pragma once

#include <juce_graphics/juce_graphics.h>

// What the X server shows, for tests that must see the screen rather than a component's own rendering:
// a display without a compositor keeps whatever was last drawn into a window until the window draws
// again. The tests share one display, so a window of another test may lie over the area looked at.
namespace testing_support
{
    // The area of the screen (root-window coordinates) as the display shows it now, as RGB; an invalid
    // image when the display cannot be read.
    juce::Image grabScreen (juce::Rectangle<int> area);

    // Whether a mapped window stacked above the given top-level window overlaps the screen area.
    bool isCoveredByAnotherWindow (void* topLevelWindow, juce::Rectangle<int> area);

    // The smallest and largest sizes a top-level window tells the window manager it may take (its
    // WM_NORMAL_HINTS); empty rectangles for a size it does not give.
    struct WindowSizeLimits
    {
        juce::Rectangle<int> smallest, largest;
    };
    WindowSizeLimits readWindowSizeLimits (void* topLevelWindow);

    // The share of pixels (0..1) of two images of one size whose colours differ by more than the
    // tolerance in any channel; 1 when the sizes differ.
    double shareOfDifferingPixels (const juce::Image& a, const juce::Image& b, int tolerance);
}
