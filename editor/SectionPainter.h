#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

// Draws what the editor paints behind its controls: the titled section panels of each mode, the macro
// captions and the star decoration between the top knobs. The panels of every mode are one table.
namespace SectionPainter
{
    // The skins in the order of the images PanelSkins is given.
    enum class Skin { navy, teal, purple, maroon, bronze, charcoal, brushedDark, carbon, none };

    struct SectionPanel
    {
        juce::Rectangle<int> bounds;
        juce::uint32 colour;
        const char* title;
        Skin skin;
    };

    // The panels behind a mode's controls (1 Synth, 2 Sampler, 3 Drum), in drawing order; none for 0.
    const std::vector<SectionPanel>& panelsOfMode (int mode);

    // Each of red, green and blue moved towards white: 255 - (255 - c) / (1 + amount), alpha kept.
    juce::Colour brighten (juce::Colour colour, float amount);

    // A skin image (or the dark gradient when the image is missing), its outline and its title.
    void drawSectionPanel (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Colour colour, const juce::String& title,
                           const juce::Image* skin);
    void drawPlainSectionPanel (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Colour colour, const juce::String& title);

    // skinOf gives each skinned panel its image, drawn to the panel's bounds.
    void drawPanels (juce::Graphics& g, int mode, const std::function<const juce::Image* (const SectionPanel&)>& skinOf);

    // A line of text the editor paints itself, where and how it is written.
    struct PaintedText
    {
        juce::String text;
        juce::Font font;
        juce::Rectangle<int> area;
        juce::Justification justification;
    };
    // Every text painted behind a mode's controls: section titles, the macro captions and, on the
    // Sampler page, the caption of the envelope's frame.
    std::vector<PaintedText> paintedTexts (int mode);

    void drawMacroCaptions (juce::Graphics& g, int mode);
    void drawMacroCaption (juce::Graphics& g, const juce::String& text, int centreX);
    void drawConstellation (juce::Graphics& g);
    void drawVersion (juce::Graphics& g, int editorWidth);
}
