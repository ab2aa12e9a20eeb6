/*
 * Paints a fixed-size overlay box: the product title, version and tagline, four feature groups in
 * two columns, and a footer of credit lines. A Close button closes the overlay. The feature text
 * lives in four namespace-scope groups that features() hands out in column order. paint() lays
 * everything out from the box's top-left corner with fixed pixel offsets, while resized() only
 * places the button at the box's bottom-right.
 */
#include "panels/AboutPanel.h"

namespace
{
    // The groups are static data. features() copies them into its own array, so text edited here
    // changes both the panel and what features() returns.
    const AboutPanel::FeatureGroup synthesisGroup {
        "SYNTHESIS",
        { "Dual oscillators + sub + noise", "9 wave types incl. Wavetable & Terrain", "Drawbar organ + rotary Leslie",
          "FM, hard sync, PWM, 7-voice unison" }
    };
    const AboutPanel::FeatureGroup soundDesignGroup {
        "SOUND DESIGN",
        { "Ladder filter + clean state-variable filter", "Modulation Constellation matrix",
          "2 LFOs, dual envelopes, 4 macros", "Acoustic body resonator" }
    };
    const AboutPanel::FeatureGroup effectsGroup {
        "EFFECTS",
        { "Lush FDN reverb + shimmer", "Oversampled drive, chorus, BPM delay, EQ", "Trance gate, arpeggiator, strum",
          "Humanized tremolo / mandolin roll" }
    };
    const AboutPanel::FeatureGroup workflowGroup {
        "MODES & WORKFLOW",
        { "Synth / Sampler / Drum engines", "200+ instant presets - no API, free", "Sample-to-preset matcher",
          "Smart drum-kit import & management" }
    };

    // A footer line's offset and height are pixels measured from footerTop. Its colour is a packed
    // ARGB value for juce::Colour.
    struct FooterLine
    {
        int offset, height;
        juce::uint32 colour;
        float fontHeight;
        bool bold;
        const char* text;
    };

    // The credit lines under the features, from the footer's top.
    const FooterLine footerLines[] {
        { 0, 18, 0xffe7c878, 13.0f, true,
          "Built by Mira Olsen for Zeltmark Audio - free to use; a $20 donation is appreciated" },
        { 19, 18, 0xffc9a36a, 12.5f, false, "Donate:  https://zeltmark.example/donate" },
        { 37, 16, 0xff9a8255, 11.5f, false, "mira@zeltmark.example    -    support@zeltmark.example" },
    };

    // This line is drawn smaller and dimmer on its own row, below the footer lines.
    constexpr const char* pianoCredits =
        "Piano downloads: Salamander Grand Piano (CC-BY 3.0), Upright Piano KW and Piano FB (CC0)";
}

const std::array<AboutPanel::FeatureGroup, 4>& AboutPanel::features()
{
    // The array is built on the first call and returned by reference. Its order decides which two
    // groups land in each column in paint().
    static const std::array<FeatureGroup, 4> groups { synthesisGroup, soundDesignGroup, effectsGroup, workflowGroup };
    return groups;
}

AboutPanel::AboutPanel() : OverlayPanel (productTitle)
{
    styleCloseButton (closeButton);
    closeButton.onClick = [this] { close(); };
    addAndMakeVisible (closeButton);
}

void AboutPanel::resized()
{
    const auto box = getBoxBounds();
    // The 74 × 26 button sits 16 px in from the box's right edge (90 - 74) and 14 px above its
    // bottom (40 - 26).
    closeButton.setBounds (box.getRight() - 90, box.getBottom() - 40, 74, 26);
}

void AboutPanel::paint (juce::Graphics& g)
{
    paintDimmedBox (g);
    const auto box = getBoxBounds();
    g.setColour (juce::Colour (goldColour).withAlpha ((juce::uint8) 0x33));
    // The inner outline is inset 6 px on each side. jmax keeps its size from going negative in a
    // box narrower than 12 px.
    g.drawRoundedRectangle ((float) box.getX() + 6.0f, (float) box.getY() + 6.0f, (float) juce::jmax (box.getWidth() - 12, 0),
                            (float) juce::jmax (box.getHeight() - 12, 0), 9.0f, 1.0f);

    // Content starts 34 px in and 26 px down, with 34 px margins on both sides (68 px in all). For
    // the 760 px box this leaves cw = 692.
    const int x0 = box.getX() + 34, y0 = box.getY() + 26, cw = juce::jmax (box.getWidth() - 68, 0);

    g.setColour (juce::Colour (titleColour));
    g.setFont (juce::Font (40.0f, juce::Font::bold));
    g.drawText (productTitle, x0, y0, cw, 44, juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (mutedColour));
    g.setFont (juce::Font (14.0f));
    // The version shares the title's width but is right-aligned, so it ends at the content's right
    // edge on the title's row.
    g.drawText (juce::String ("v") + JucePlugin_VersionString, x0, y0 + 8, cw, 30, juce::Justification::topRight, true);

    g.setColour (juce::Colour (0xffc9a36a));
    g.setFont (juce::Font (15.0f, juce::Font::italic));
    g.drawText ("Synthesis, sampling & drums in one instrument.", x0, y0 + 46, cw, 22,
                juce::Justification::centredLeft, false);

    const auto faintGold = juce::Colour (goldColour).withAlpha ((juce::uint8) 0x33);
    g.setColour (faintGold);
    g.fillRect (x0, y0 + 74, cw, 1);

    // The two columns are separated by a 24 px gutter. With cw = 692, each column is 346 - 12 =
    // 334 px wide and the right one starts 358 px in.
    const int columnWidth = cw / 2 - 12;
    const auto& groups = features();
    drawFeatureColumn (g, x0, y0 + 86, columnWidth, { groups[0], groups[1] });
    drawFeatureColumn (g, x0 + cw / 2 + 12, y0 + 86, columnWidth, { groups[2], groups[3] });

    // The footer starts 78 px above the box bottom, with a rule 8 px above it. The three credit
    // lines span offsets 0 to 53, and the last line follows at 54 to 68.
    const int footerTop = box.getBottom() - 78;
    g.setColour (faintGold);
    g.fillRect (x0, footerTop - 8, cw, 1);
    for (const auto& line : footerLines)
    {
        g.setColour (juce::Colour (line.colour));
        g.setFont (juce::Font (line.fontHeight, line.bold ? juce::Font::bold : juce::Font::plain));
        // The last argument asks for an ellipsis, so a line longer than the content width ends in
        // "..." instead of running into the margin.
        g.drawText (line.text, x0, footerTop + line.offset, cw, line.height, juce::Justification::centredLeft, true);
    }
    // Narrower than the others: "Close" sits at its right.
    g.setColour (juce::Colour (0xff726145));
    g.setFont (juce::Font (10.0f));
    // The last line occupies bottom - 24 to bottom - 10, within the Close button's rows. The
    // button's left edge lies 56 px inside the content's right edge, and taking 86 px off the
    // width leaves a 30 px gap.
    g.drawText (pianoCredits, x0, footerTop + 54, cw - 86, 14, juce::Justification::centredLeft, true);
}

// Stacks each group as an 18 px title followed by 19 px bullet rows, advancing y as it goes and
// adding 12 px between groups. A group with four bullets takes 21 + 4 × 19 + 12 = 109 px.
void AboutPanel::drawFeatureColumn (juce::Graphics& g, int x, int y, int width,
                                    std::initializer_list<FeatureGroup> groups) const
{
    for (const auto& group : groups)
    {
        g.setColour (juce::Colour (goldColour));
        g.setFont (juce::Font (13.0f, juce::Font::bold));
        g.drawText (group.title, x, y, width, 18, juce::Justification::centredLeft, true);
        y += 21;

        g.setFont (juce::Font (12.5f));
        for (const auto& bullet : group.bullets)
        {
            g.setColour (juce::Colour (goldColour));
            // The 4 px dot starts 6 px below the row top, so its centre at 8 px sits near the
            // middle of the 17 px text line.
            g.fillEllipse ((float) x + 1.0f, (float) y + 6.0f, 4.0f, 4.0f);
            g.setColour (juce::Colour (bodyColour));
            g.drawText (bullet, x + 12, y, width - 12, 17, juce::Justification::centredLeft, true);
            y += 19;
        }
        y += 12;
    }
}
