#include "editor/EditorBackdrop.h"

void EditorBackdrop::draw (juce::Graphics& g, int page, juce::Rectangle<int> size, const Painter& paintPage)
{
    if (! juce::approximatelyEqual (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f))
    {
        paintPage (g);
        return;
    }

    auto& picture = pictures[page];
    if (picture.getBounds() != size.withZeroOrigin())
    {
        // The picture covers the whole window, so it needs no alpha and copies as plain pixels.
        picture = juce::Image (juce::Image::RGB, juce::jmax (size.getWidth(), 1), juce::jmax (size.getHeight(), 1), true);
        juce::Graphics pictureGraphics (picture);
        paintPage (pictureGraphics);
    }
    g.drawImageAt (picture, 0, 0);
}
