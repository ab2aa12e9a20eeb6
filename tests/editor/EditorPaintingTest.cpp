/*
 * Checks the editor's painting helpers: SectionPainter's colour brightening and section panel
 * drawing, PanelSkins's cached scaling of skin images, the panel lists of each mode, and a full
 * editor snapshot on two mode pages. Panel drawing is rendered onto a 300 by 300 black image, so
 * blended colours can be compared with exact values within a tolerance.
 */
#include "editor/AmbrelEditor.h"
#include "editor/ControlLayout.h"
#include "editor/PanelSkins.h"
#include "editor/SectionPainter.h"
#include "engine/processor/AmbrelProcessor.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
    juce::Image paintPanel (const std::function<void (juce::Graphics&)>& draw)
    {
        juce::Image image (juce::Image::ARGB, 300, 300, true);
        juce::Graphics g (image);
        // Black underneath means drawing at half opacity lands at about half the colour's value:
        // opaque red at half gives 0x800000.
        g.fillAll (juce::Colours::black);
        draw (g);
        return image;
    }

    void expectNear (juce::Colour actual, juce::Colour expected, int tolerance)
    {
        EXPECT_NEAR (actual.getRed(), expected.getRed(), tolerance);
        EXPECT_NEAR (actual.getGreen(), expected.getGreen(), tolerance);
        EXPECT_NEAR (actual.getBlue(), expected.getBlue(), tolerance);
    }
}

TEST (SectionPainter, BrightenMovesEachChannelTowardsWhiteAndKeepsAlpha)
{
    struct Case
    {
        juce::uint32 colour;
        float amount;
        juce::uint32 expected;
    };
    // Black: 255 − 255 / 1.35 = 66.1, truncated to 66 = 0x42; a white with alpha 0x80 stays as it
    // is, and amount 0 changes nothing.
    const Case cases[] {
        { 0xff3782a0, 0.35f, 0xff6aa2b8 }, // 255 - (255 - 55) / 1.35 = 106.85 -> 106 (truncated)
        { 0xff000000, 0.35f, 0xff424242 },
        { 0x80ffffff, 0.35f, 0x80ffffff },
        { 0xffc38737, 0.0f, 0xffc38737 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (SectionPainter::brighten (juce::Colour (c.colour), c.amount).getARGB(), c.expected)
            << std::hex << c.colour;
}

TEST (SectionPainter, MissingSkinFallsBackToTheDarkGradientAndASkinShowsAtHalfOpacity)
{
    const juce::Rectangle<int> area { 20, 20, 200, 260 };
    const auto plain = paintPanel ([&] (juce::Graphics& g) {
        SectionPainter::drawSectionPanel (g, area, juce::Colour (0xff3782a0), "SOURCES", nullptr);
    });
    // The gradient from 0xff231c16 at the top to 0xff13100c at the bottom, sampled near both ends.
    expectNear (plain.getPixelAt (40, 30), juce::Colour (0xff231c16), 3);
    expectNear (plain.getPixelAt (40, 270), juce::Colour (0xff13100c), 3);
    // The title, brightened blue, over the gradient.
    bool titleDrawn = false;
    // Scans row 28 for a blue above 120, which only the brightened title can supply, since the
    // gradient's blue stays at 0x16 or below.
    for (int x = 90; x < 150 && ! titleDrawn; ++x)
        titleDrawn = plain.getPixelAt (x, 28).getBlue() > 120;
    EXPECT_TRUE (titleDrawn);

    // An opaque red skin, which at half opacity over black gives 0x800000 in the middle of the
    // panel.
    juce::Image skin (juce::Image::RGB, 8, 8, false);
    skin.clear (skin.getBounds(), juce::Colours::red);
    const auto skinned = paintPanel ([&] (juce::Graphics& g) {
        SectionPainter::drawSectionPanel (g, area, juce::Colour (0xff3782a0), {}, &skin);
    });
    expectNear (skinned.getPixelAt (120, 150), juce::Colour (0xff800000), 2);
    // Nothing of the skin outside the panel.
    expectNear (skinned.getPixelAt (10, 10), juce::Colours::black, 0);
}

TEST (PanelSkins, ASkinIsScaledToItsPanelOnceAndAMissingOneLeavesThePanelPlain)
{
    juce::Image navy (juce::Image::RGB, 8, 8, false);
    navy.clear (navy.getBounds(), juce::Colours::red);
    std::array<juce::Image, 8> originals;
    // Only the navy slot gets an image; every other slot stays invalid.
    originals[(size_t) SectionPainter::Skin::navy] = navy;
    PanelSkins skins (originals);

    const auto* scaled = skins.scaledTo (SectionPainter::Skin::navy, 170, 260);
    ASSERT_NE (scaled, nullptr);
    EXPECT_EQ (scaled->getBounds(), juce::Rectangle<int> (0, 0, 170, 260));
    expectNear (scaled->getPixelAt (85, 130), juce::Colours::red, 0);
    // Asking again for the same size returns the same pointer, so the scaled copy is kept and not
    // rebuilt; another size gets an image of that size.
    EXPECT_EQ (skins.scaledTo (SectionPainter::Skin::navy, 170, 260), scaled);
    EXPECT_EQ (skins.scaledTo (SectionPainter::Skin::navy, 210, 110)->getBounds(), juce::Rectangle<int> (0, 0, 210, 110));

    // A slot with no image, and Skin::none, both give nullptr, which drawSectionPanel takes as a
    // plain panel.
    EXPECT_EQ (skins.scaledTo (SectionPainter::Skin::teal, 170, 260), nullptr);
    EXPECT_EQ (skins.scaledTo (SectionPainter::Skin::none, 170, 260), nullptr);
}

TEST (SectionPainter, EveryModeHasItsPanelsAndTheSynthSectionsAreTheTitledOnes)
{
    // Modes 1, 2 and 3 have 23, 10 and 1 panels and mode 0 has none; every mode-1 panel must fit
    // inside 1280 by 900.
    EXPECT_EQ (SectionPainter::panelsOfMode (1).size(), 23u);
    EXPECT_EQ (SectionPainter::panelsOfMode (2).size(), 10u);
    EXPECT_EQ (SectionPainter::panelsOfMode (3).size(), 1u);
    EXPECT_TRUE (SectionPainter::panelsOfMode (0).empty());
    EXPECT_EQ (ControlLayout::synthSections().size(), 22u);
    for (const auto& panel : SectionPainter::panelsOfMode (1))
        EXPECT_TRUE (juce::Rectangle<int> (0, 0, 1280, 900).contains (panel.bounds)) << panel.title;
}

TEST (EditorPainting, TheSourcesAreaDiffersBetweenSynthAndDrumWhileTheTopStays)
{
    AmbrelProcessor processor;
    AmbrelEditor editor (processor);
    // The mode box is the child combo with three items whose third reads Drum; the test then
    // selects ids 1 and 3.
    const auto modeCombo = [&editor]() -> juce::ComboBox* {
        for (auto* child : editor.getChildren())
            if (auto* combo = dynamic_cast<juce::ComboBox*> (child); combo != nullptr && combo->getNumItems() == 3
                                                                     && combo->getItemText (2) == "Drum")
                return combo;
        return nullptr;
    }();
    ASSERT_NE (modeCombo, nullptr);

    const auto shoot = [&] (int mode) {
        modeCombo->setSelectedId (mode, juce::sendNotificationSync);
        // Calls timerCallback directly, so whatever the editor updates on its timer is done before
        // the snapshot is taken.
        editor.timerCallback();
        return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    };
    const auto synth = shoot (1);
    const auto drum = shoot (3);

    // Inside the SOURCES panel's top edge, left of its title: the outline's blue on the Synth page only.
    const auto outlineSynth = synth.getPixelAt (100, 146), outlineDrum = drum.getPixelAt (100, 146);
    EXPECT_NE (outlineSynth.getARGB(), outlineDrum.getARGB());
    EXPECT_GT (outlineSynth.getBlue(), outlineSynth.getRed() + 20);
    // The constellation and the background between the macro knobs are the same on both pages.
    EXPECT_EQ (synth.getPixelAt (675, 71).getARGB(), drum.getPixelAt (675, 71).getARGB());
}
