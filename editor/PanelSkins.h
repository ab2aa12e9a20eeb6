#pragma once

#include "editor/SectionPainter.h"

#include <map>
#include <tuple>

// The skin images behind the section panels, each scaled to the size of the panels that show it the
// first time such a panel is drawn and kept: a repaint then copies pixels instead of resampling the
// image, which is most of what a repaint behind a control would otherwise cost.
class PanelSkins
{
public:
    // The originals in the order of SectionPainter::Skin; an invalid image leaves its panels plain.
    explicit PanelSkins (std::array<juce::Image, 8> originalSkins);

    // The skin of that kind at that size, or nullptr when there is no such skin.
    const juce::Image* scaledTo (SectionPainter::Skin skin, int width, int height);

private:
    std::array<juce::Image, 8> originals;
    std::map<std::tuple<int, int, int>, juce::Image> scaled;
};
