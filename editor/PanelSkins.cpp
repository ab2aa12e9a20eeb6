/*
 * Scales a skin the first time it is asked for at a given size and caches the result under its
 * skin and size, so each later request returns the stored image.
 */
#include "editor/PanelSkins.h"

PanelSkins::PanelSkins (std::array<juce::Image, 8> originalSkins) : originals (std::move (originalSkins))
{
}

const juce::Image* PanelSkins::scaledTo (SectionPainter::Skin skin, int width, int height)
{
    const auto index = (size_t) skin;
    // An unknown skin, an invalid image or an empty size gives nullptr.
    if (index >= originals.size() || ! originals[index].isValid() || width <= 0 || height <= 0)
        return nullptr;

    const auto key = std::make_tuple ((int) index, width, height);
    auto found = scaled.find (key);
    if (found == scaled.end())
        found = scaled.emplace (key, originals[index].rescaled (width, height, juce::Graphics::mediumResamplingQuality)).first;
    return &found->second;
}
