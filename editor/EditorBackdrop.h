#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>

// What the editor paints under its controls (background, section panels, captions, decorations)
// depends only on the page. Each page's picture is painted once, the first time it is shown, and
// every later repaint copies it: a page switch then costs one copy of the window instead of painting
// every skin and caption again. Drawn at another scale than 1 (a high-density screen) the picture is
// painted directly, never stretched.
class EditorBackdrop
{
public:
    using Painter = std::function<void (juce::Graphics&)>;

    // Draws the page's picture of the given size, painting it with paintPage when it is not kept yet.
    void draw (juce::Graphics& g, int page, juce::Rectangle<int> size, const Painter& paintPage);

    // How many pictures are kept.
    size_t keptPictures() const noexcept { return pictures.size(); }

private:
    std::map<int, juce::Image> pictures;
};
