/*
 * Keeps one constant panel table per mode, plus the helpers that paint panels, captions, stars and
 * the version. drawPanels walks panelsOfMode in table order, so later panels paint over earlier
 * ones, and asks the caller's skinOf for each skinned panel's image. paintedTexts lists the same
 * titles and captions, built by the same titleOf and macroCaptionOf helpers the drawing uses, so
 * the list and the picture agree. The Sampler page is told apart by the value 2 throughout,
 * matching case 2 of panelsOfMode.
 */
#include "editor/SectionPainter.h"

namespace SectionPainter
{
    namespace
    {
        // Accent colours, given as ARGB, for panel outlines and, brightened, their titles.
        constexpr juce::uint32 blue = 0xff3782a0, orange = 0xffbe7823, violet = 0xff9655a5, plum = 0xff87509b,
                               green = 0xff69963c, red = 0xffa54b32, gold = 0xffc38737, grey = 0xff78786e;

        // A panel without a skin is drawn plain: the gradient, never an image.
        const std::vector<SectionPanel> synthPanels {
            { { 20, 145, 170, 260 }, blue, "SOURCES", Skin::navy },
            { { 195, 145, 210, 260 }, orange, "FILTER", Skin::maroon },
            { { 410, 145, 195, 260 }, violet, "AMP ENV", Skin::purple },
            { { 610, 145, 195, 260 }, plum, "FILTER ENV", Skin::teal },
            { { 810, 145, 130, 260 }, green, "LFO", Skin::charcoal },
            { { 945, 145, 190, 260 }, red, "PERFORMANCE", Skin::maroon },
            { { 1145, 145, 115, 260 }, gold, "MACROS", Skin::navy },
            { { 20, 420, 170, 110 }, grey, "ENGINE", Skin::charcoal },
            { { 196, 420, 200, 110 }, grey, "QUICK FX", Skin::navy },
            { { 402, 420, 130, 110 }, grey, "REVERB", Skin::charcoal },
            { { 538, 420, 180, 110 }, grey, "DELAY", Skin::navy },
            { { 724, 420, 180, 110 }, gold, "ADV TONE", Skin::charcoal },
            { { 910, 420, 175, 110 }, grey, "MASTER", Skin::bronze },
            { { 1091, 420, 169, 110 }, grey, "", Skin::charcoal },
            { { 20, 540, 420, 60 }, green, "GATE", Skin::teal },
            { { 455, 540, 805, 60 }, red, "ARP  /  STRUM  /  TREMOLO", Skin::navy },
            { { 20, 610, 210, 180 }, violet, "", Skin::purple },
            { { 238, 610, 185, 180 }, red, "PICK & NOISE", Skin::maroon },
            { { 431, 610, 330, 180 }, blue, "DRAWBARS  (osc = Organ)", Skin::navy },
            { { 769, 610, 120, 180 }, green, "GLOBAL", Skin::teal },
            { { 897, 610, 150, 180 }, green, "LFO 2", Skin::charcoal },
            { { 1055, 610, 205, 180 }, gold, "PITCH ENV", Skin::maroon },
            { { 960, 800, 300, 90 }, gold, "", Skin::none },
        };

        // drawPanels matches this table's "SAMPLE PERFORMANCE" title as text to place the envelope
        // frame, so renaming it here drops the frame.
        const std::vector<SectionPanel> samplerPanels {
            { { 555, 180, 685, 260 }, violet, "SAMPLE PERFORMANCE", Skin::purple },
            { { 36, 450, 120, 115 }, grey, "DRIVE", Skin::charcoal },
            { { 164, 450, 170, 115 }, grey, "CHORUS", Skin::navy },
            { { 342, 450, 170, 115 }, grey, "REVERB", Skin::charcoal },
            { { 520, 450, 220, 115 }, grey, "DELAY", Skin::navy },
            { { 748, 450, 150, 115 }, grey, "EQ", Skin::charcoal },
            { { 906, 450, 210, 115 }, grey, "OUTPUT", Skin::navy },
            { { 1124, 450, 116, 115 }, gold, "MASTER", Skin::bronze },
            { { 36, 585, 1204, 70 }, green, "PERFORMANCE", Skin::navy },
            { { 36, 670, 1204, 52 }, blue, "STATUS", Skin::brushedDark },
        };

        // The drum page draws only this untitled, unskinned panel, which the synth table also ends
        // with.
        const std::vector<SectionPanel> drumPanels {
            { { 960, 800, 300, 90 }, gold, "", Skin::none },
        };

        // Returned for any mode other than 1 to 3, so callers loop over nothing.
        const std::vector<SectionPanel> noPanels;

        struct Star
        {
            float x, y, radius, brightness;
        };

        // Centres and radii in editor pixels; brightness is the core's alpha factor.
        constexpr Star stars[] {
            { 575, 85, 3.0f, 0.60f },  { 625, 73, 2.5f, 0.45f },  { 645, 95, 2.0f, 0.35f },  { 675, 71, 3.5f, 0.55f },
            { 710, 75, 2.0f, 0.40f },  { 735, 88, 2.8f, 0.50f },  { 765, 73, 2.2f, 0.40f },  { 770, 87, 3.0f, 0.55f },
            { 615, 115, 1.8f, 0.30f }, { 685, 121, 2.0f, 0.35f }, { 755, 111, 1.5f, 0.25f }, { 740, 117, 1.8f, 0.30f },
        };

        // Red, green and blue with a zero top byte, so starShade can OR an alpha into the top
        // eight bits.
        constexpr juce::uint32 starColour = 0xd4a555;
        constexpr float linkDistance = 80.0f;

        // Captions and caption centres are matched by index, so each x array needs one entry per
        // caption.
        const char* const macroCaptions[] { "BRIGHT", "MOTION", "SPACE", "PRESENCE" };
        constexpr int samplerCaptionX[] { 397, 517, 837, 962 };
        constexpr int otherCaptionX[] { 394, 514, 839, 964 };

        // Matches case 2 of panelsOfMode; paintedTexts, drawPanels and drawMacroCaptions all test
        // against it.
        constexpr int samplerMode = 2;

        juce::Colour starShade (float alphaFactor)
        {
            // The factor is scaled to 0..255, rounded and clamped before it becomes the alpha
            // byte: 0.6 gives 153, so the colour is 0x99d4a555; 1.4 is clamped to 255.
            return juce::Colour ((juce::uint32) juce::jlimit (0, 255, juce::roundToInt (alphaFactor * 255.0f)) << 24 | starColour);
        }

        void fillGradient (juce::Graphics& g, juce::Rectangle<float> area)
        {
            // Vertical gradient from the panel's top edge to its bottom, rounded with the same 8
            // px corners as the outline.
            g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff231c16), area.getY(), juce::Colour (0xff13100c),
                                                               area.getBottom()));
            g.fillRoundedRectangle (area, 8.0f);
        }

        PaintedText titleOf (juce::Rectangle<int> bounds, const juce::String& title)
        {
            // Close under the top edge, so the title stays clear of controls set near the top of a
            // low strip.
            return { title, juce::Font (11.0f, juce::Font::bold),
                     { bounds.getX() + 4, bounds.getY() + 2, bounds.getWidth() - 8, 14 }, juce::Justification::centred };
        }

        void drawText (juce::Graphics& g, const PaintedText& text)
        {
            g.setFont (text.font);
            g.drawText (text.text, text.area, text.justification, true);
        }

        void drawOutlineAndTitle (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Colour colour, const juce::String& title)
        {
            const auto area = bounds.toFloat();
            g.setColour (colour.withAlpha ((juce::uint8) 0xa6));
            // The 1.3 px stroke is inset by 0.75 px on each side so it stays inside the bounds;
            // jmax keeps a panel narrower than 1.5 px from getting a negative size.
            g.drawRoundedRectangle (area.getX() + 0.75f, area.getY() + 0.75f, juce::jmax (area.getWidth() - 1.5f, 0.0f),
                                    juce::jmax (area.getHeight() - 1.5f, 0.0f), 8.0f, 1.3f);
            if (title.isEmpty())
                return;

            // Titles use the accent colour brightened by 0.35; an empty title leaves just the
            // outline.
            g.setColour (brighten (colour, 0.35f));
            drawText (g, titleOf (bounds, title));
        }

        // Above the frame, centred on it: inside, the faders fill the frame to its top.
        const PaintedText samplerAmpEnvCaption { "AMP ENV", juce::Font (8.5f), { 565, 184, 110, 10 },
                                                 juce::Justification::centred };

        void drawSamplerAmpEnvFrame (juce::Graphics& g)
        {
            // Fixed coordinates inside the Sampler page's SAMPLE PERFORMANCE panel. The caption
            // box spans y 184 to 194, just above the frame's top at 195, and has the frame's x and
            // width.
            g.setColour (juce::Colour (0x408a6aa5));
            g.drawRoundedRectangle (565.0f, 195.0f, 110.0f, 130.0f, 3.0f, 1.0f);
            g.setColour (juce::Colour (0xb29655a5));
            drawText (g, samplerAmpEnvCaption);
        }

        PaintedText macroCaptionOf (const juce::String& text, int centreX)
        {
            // An 80 px wide box centred on centreX: a centre of 397 gives x 357 to 437, at y 56.
            return { text, juce::Font (9.5f), { centreX - 40, 56, 80, 11 }, juce::Justification::centred };
        }
    }

    std::vector<PaintedText> paintedTexts (int mode)
    {
        std::vector<PaintedText> texts;
        // The Sampler page sets its captions at slightly different x positions from every other
        // mode.
        const auto* centres = mode == samplerMode ? samplerCaptionX : otherCaptionX;
        for (size_t i = 0; i < std::size (macroCaptions); ++i)
            texts.push_back (macroCaptionOf (macroCaptions[i], centres[i]));
        // Only titled panels yield a text, the same test drawOutlineAndTitle uses to skip an empty
        // title.
        for (const auto& panel : panelsOfMode (mode))
            if (juce::String (panel.title).isNotEmpty())
                texts.push_back (titleOf (panel.bounds, panel.title));
        if (mode == samplerMode)
            texts.push_back (samplerAmpEnvCaption);
        return texts;
    }

    const std::vector<SectionPanel>& panelsOfMode (int mode)
    {
        // Each case returns a namespace-scope vector, so the returned reference stays valid for
        // the program's life.
        switch (mode)
        {
            case 1: return synthPanels;
            case 2: return samplerPanels;
            case 3: return drumPanels;
            default: return noPanels;
        }
    }

    juce::Colour brighten (juce::Colour colour, float amount)
    {
        // Each channel keeps its distance to white divided by 1 + amount. For 0 and 0.35: 255 -
        // 255 / 1.35 = 66.1, truncated to 66; 255 stays 255.
        const auto lift = [amount] (juce::uint8 c) { return (juce::uint8) (255.0f - (255.0f - (float) c) / (1.0f + amount)); };
        return juce::Colour (lift (colour.getRed()), lift (colour.getGreen()), lift (colour.getBlue()), colour.getAlpha());
    }

    void drawSectionPanel (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Colour colour, const juce::String& title,
                           const juce::Image* skin)
    {
        // A null or invalid image falls back to the gradient, the same as a plain panel.
        if (skin != nullptr && skin->isValid())
        {
            // Restores the clip and opacity at the end of the block, so the half-opaque skin never
            // leaks into the outline drawn next.
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (bounds);
            g.setOpacity (0.5f);
            g.drawImage (*skin, bounds.toFloat());
            g.setOpacity (1.0f);
        }
        else
        {
            fillGradient (g, bounds.toFloat());
        }
        drawOutlineAndTitle (g, bounds, colour, title);
    }

    void drawPlainSectionPanel (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Colour colour, const juce::String& title)
    {
        fillGradient (g, bounds.toFloat());
        drawOutlineAndTitle (g, bounds, colour, title);
    }

    void drawPanels (juce::Graphics& g, int mode, const std::function<const juce::Image* (const SectionPanel&)>& skinOf)
    {
        for (const auto& panel : panelsOfMode (mode))
        {
            // skinOf is only called for skinned panels; Skin::none panels take the plain path
            // without asking.
            if (panel.skin == Skin::none)
                drawPlainSectionPanel (g, panel.bounds, juce::Colour (panel.colour), panel.title);
            else
                drawSectionPanel (g, panel.bounds, juce::Colour (panel.colour), panel.title, skinOf (panel));

            // Drawn straight after its own panel, so the frame sits on top of that panel's fill.
            if (mode == samplerMode && juce::String (panel.title) == "SAMPLE PERFORMANCE")
                drawSamplerAmpEnvFrame (g);
        }
    }

    void drawMacroCaption (juce::Graphics& g, const juce::String& text, int centreX)
    {
        g.setColour (juce::Colour (0xffb0986a));
        drawText (g, macroCaptionOf (text, centreX));
    }

    void drawMacroCaptions (juce::Graphics& g, int mode)
    {
        // Same choice of centres as paintedTexts, so drawn and listed captions line up.
        const auto* centres = mode == samplerMode ? samplerCaptionX : otherCaptionX;
        for (size_t i = 0; i < std::size (macroCaptions); ++i)
            drawMacroCaption (g, macroCaptions[i], centres[i]);
    }

    void drawConstellation (juce::Graphics& g)
    {
        // The two faint arcs go first, so links and stars paint over them.
        juce::Path arcA;
        arcA.startNewSubPath (555.0f, 93.0f);
        arcA.cubicTo (615.0f, 68.0f, 740.0f, 68.0f, 800.0f, 93.0f);
        g.setColour (juce::Colour (0x1fd4a555));
        g.strokePath (arcA, juce::PathStrokeType (1.2f));

        juce::Path arcB;
        arcB.startNewSubPath (565.0f, 113.0f);
        arcB.cubicTo (635.0f, 133.0f, 720.0f, 133.0f, 790.0f, 113.0f);
        g.setColour (juce::Colour (0x14d4a555));
        g.strokePath (arcB, juce::PathStrokeType (0.8f));

        // Each unordered pair is tested once. Pairs under 80 px apart get a line whose alpha fades
        // to zero at 80 px: at 40 px the factor is 0.5 × 0.15 = 0.075, an alpha of 19.
        for (size_t i = 0; i < std::size (stars); ++i)
            for (size_t j = i + 1; j < std::size (stars); ++j)
            {
                const auto distance = juce::Point<float> (stars[i].x, stars[i].y).getDistanceFrom ({ stars[j].x, stars[j].y });
                if (distance >= linkDistance)
                    continue;
                g.setColour (starShade ((1.0f - distance / linkDistance) * 0.15f));
                g.drawLine (stars[i].x, stars[i].y, stars[j].x, stars[j].y, 0.7f);
            }

        for (const auto& star : stars)
        {
            g.setColour (starShade (star.brightness * 0.15f));
            // A glow five times the radius in diameter, at 15% of the star's brightness, under the
            // full-brightness core.
            const auto glow = star.radius * 5.0f;
            g.fillEllipse (star.x - glow / 2.0f, star.y - glow / 2.0f, glow, glow);
            g.setColour (starShade (star.brightness));
            g.fillEllipse (star.x - star.radius, star.y - star.radius, star.radius * 2.0f, star.radius * 2.0f);
        }
    }

    void drawVersion (juce::Graphics& g, int editorWidth)
    {
        g.setColour (juce::Colour (0xff8a7350));
        g.setFont (juce::Font (10.0f));
        // Anchored to the editor's right edge: the box starts 110 px in and is 84 px wide, so
        // right-justified text ends 26 px from the edge.
        g.drawText (juce::String ("v") + JucePlugin_VersionString, editorWidth - 110, 18, 84, 14,
                    juce::Justification::centredRight, true);
    }
}
