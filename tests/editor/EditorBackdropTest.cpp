#include "editor/EditorBackdrop.h"

#include <gtest/gtest.h>

namespace
{
    // Paints a page in its own colour and counts how often it was asked to.
    struct PagePainter
    {
        juce::Colour colour;
        int paints = 0;
        EditorBackdrop::Painter painter()
        {
            return [this] (juce::Graphics& g) {
                ++paints;
                g.fillAll (colour);
            };
        }
    };

    juce::Image drawn (EditorBackdrop& backdrop, int page, PagePainter& painter, float scale = 1.0f)
    {
        const juce::Rectangle<int> size (0, 0, 40, 30);
        juce::Image image (juce::Image::ARGB, juce::roundToInt (40 * scale), juce::roundToInt (30 * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        backdrop.draw (g, page, size, painter.painter());
        return image;
    }
}

// Each page is painted once and then copied, whichever page was shown in between; at another scale
// it is painted every time, never a stretched copy.
TEST (EditorBackdropTest, EachPageIsPaintedOnceAndCopiedAfterwards)
{
    EditorBackdrop backdrop;
    PagePainter synth { juce::Colours::navy }, sampler { juce::Colours::maroon };
    for (int round = 0; round < 3; ++round)
    {
        EXPECT_EQ (drawn (backdrop, 1, synth).getPixelAt (20, 15), juce::Colours::navy) << round;
        EXPECT_EQ (drawn (backdrop, 2, sampler).getPixelAt (39, 29), juce::Colours::maroon) << round;
    }
    EXPECT_EQ (synth.paints, 1);
    EXPECT_EQ (sampler.paints, 1);
    EXPECT_EQ (backdrop.keptPictures(), 2u);

    const auto doubled = drawn (backdrop, 1, synth, 2.0f);
    EXPECT_EQ (doubled.getPixelAt (79, 59), juce::Colours::navy);
    EXPECT_EQ (synth.paints, 2);
}
