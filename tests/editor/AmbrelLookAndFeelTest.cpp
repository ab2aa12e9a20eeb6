/*
 * Checks AmbrelLookAndFeel's colour scheme, fonts and drawing by rendering its draw methods into
 * blank ARGB images and comparing pixels. Results are compared either with a plain LookAndFeel_V4
 * making the same call or with expected colours within a tolerance. Two kinds of instance recur: a
 * default one, which the tests treat as having its images, and one built with noImage, whose
 * loader returns an empty image for every name so the look falls back to vector or flat drawing.
 * Components given the look through setLookAndFeel are set back to nullptr before the test ends.
 */
#include "editor/AmbrelLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
    // Image loader that yields an invalid juce::Image for every name; passing it to the
    // constructor gives a look with no images at all.
    juce::Image noImage (const juce::String&) { return {}; }

    juce::Image blankCanvas (int width, int height)
    {
        // The last argument clears the image, so every pixel starts fully transparent and anything
        // visible was drawn by the call under test.
        return juce::Image (juce::Image::ARGB, width, height, true);
    }

    // Walks a's dimensions only, so both images must have the same size; every caller renders both
    // at the same bounds.
    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    // Close enough for colours that went through anti-aliasing or premultiplication.
    void expectColourNear (juce::Colour actual, juce::uint32 expected, int tolerance = 6)
    {
        const juce::Colour e (expected);
        // Alpha is not compared, though the display string printed on failure shows it.
        EXPECT_NEAR (actual.getRed(), e.getRed(), tolerance) << actual.toDisplayString (true).toStdString();
        EXPECT_NEAR (actual.getGreen(), e.getGreen(), tolerance) << actual.toDisplayString (true).toStdString();
        EXPECT_NEAR (actual.getBlue(), e.getBlue(), tolerance) << actual.toDisplayString (true).toStdString();
    }
}

TEST (AmbrelLookAndFeelTest, SetsTheBrownAndGoldScheme)
{
    AmbrelLookAndFeel lookAndFeel;
    // Each pair is a colour id and the exact ARGB the look must register for it; an alpha of zero,
    // as for the text box outline, makes that outline invisible.
    const std::pair<int, juce::uint32> expected[] = {
        { juce::Label::textColourId, 0xffd0b880 },
        { juce::Slider::textBoxTextColourId, 0xffd0b880 },
        { juce::Slider::textBoxOutlineColourId, 0x00000000 },
        { juce::ComboBox::backgroundColourId, 0xff1a1410 },
        { juce::ComboBox::textColourId, 0xffd0b880 },
        { juce::ComboBox::outlineColourId, 0xff3a2a1a },
        { juce::ComboBox::arrowColourId, 0xffd0b880 },
        { juce::PopupMenu::backgroundColourId, 0xff2a1a10 },
        { juce::PopupMenu::textColourId, 0xffd0b880 },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xff4a3020 },
        { juce::PopupMenu::highlightedTextColourId, 0xffffe0a0 },
        { juce::TextButton::textColourOnId, 0xffd0b880 },
        { juce::TextButton::textColourOffId, 0xffd0b880 },
    };
    // Streams the failing id in hex so the failure message names the entry that broke.
    for (const auto& [colourId, argb] : expected)
        EXPECT_EQ (lookAndFeel.findColour (colourId).getARGB(), argb) << std::hex << colourId;

    // Colours the look does not set must stay the framework's, so the thumb colour is compared
    // with a default LookAndFeel_V4 rather than with a fixed value.
    juce::LookAndFeel_V4 base;
    EXPECT_EQ (lookAndFeel.findColour (juce::Slider::thumbColourId), base.findColour (juce::Slider::thumbColourId));
}

TEST (AmbrelLookAndFeelTest, TextButtonsGetFontAndTextColourByHeightStateAndBackground)
{
    AmbrelLookAndFeel lookAndFeel;
    juce::TextButton button ("Go");
    button.setLookAndFeel (&lookAndFeel);
    // Font height follows the button height: 20 gives 8 and 26 gives 12, which rules out a single
    // share of the height (0.4 of 26 would be 10.4).
    EXPECT_FLOAT_EQ (lookAndFeel.getTextButtonFont (button, 20).getHeight(), 8.0f);
    EXPECT_FLOAT_EQ (lookAndFeel.getTextButtonFont (button, 26).getHeight(), 12.0f);

    // buttonTextColour is static and reads the button's own state and colour; over this dark
    // background the text is the light gold, and with the second argument true it switches to the
    // dark colour.
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff2a1a10));
    EXPECT_EQ (AmbrelLookAndFeel::buttonTextColour (button, false).getARGB(), 0xffd0b880u);
    EXPECT_EQ (AmbrelLookAndFeel::buttonTextColour (button, true).getARGB(), 0xff201810u);

    // A toggled-on button gets the dark text even when the second argument is false, the same as a
    // pressed one.
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (AmbrelLookAndFeel::buttonTextColour (button, false).getARGB(), 0xff201810u);

    button.setToggleState (false, juce::dontSendNotification);
    // Disabling halves the opacity to 128; the RGB of the disabled colour is not checked.
    button.setEnabled (false);
    EXPECT_EQ (AmbrelLookAndFeel::buttonTextColour (button, false).getAlpha(), 128);
    button.setLookAndFeel (nullptr);
}

TEST (AmbrelLookAndFeelTest, FaderCapKeepsTheImageProportionsAndStaysOnTheTrack)
{
    // A 32 by 48 cap image, whose 2:3 ratio the returned area must keep.
    const juce::Point<int> capImage { 32, 48 };
    // Reading the first four arguments as the track's x, y, width and height and the fifth as the
    // slider position: the cap comes out 14 wide and 21 high (14 × 48 / 32 = 21), centred on x 10,
    // with its top on the position when the position is the track's top.
    const auto atTop = AmbrelLookAndFeel::faderCapArea (0, 5, 20, 100, 5.0f, capImage);
    EXPECT_FLOAT_EQ (atTop.getWidth(), 14.0f);
    EXPECT_FLOAT_EQ (atTop.getHeight(), 21.0f);
    EXPECT_FLOAT_EQ (atTop.getY(), 5.0f);
    EXPECT_FLOAT_EQ (atTop.getCentreX(), 10.0f);

    // At the track's bottom (5 + 100) the cap's bottom edge sits on the position, and between the
    // ends its centre follows the position, so the cap never leaves the track.
    EXPECT_FLOAT_EQ (AmbrelLookAndFeel::faderCapArea (0, 5, 20, 100, 105.0f, capImage).getBottom(), 105.0f);
    EXPECT_FLOAT_EQ (AmbrelLookAndFeel::faderCapArea (0, 5, 20, 100, 55.0f, capImage).getCentreY(), 55.0f);
    // A 6-wide track still gets an 8-wide cap, so the width has a floor: 14 out of 20 would scale
    // to 4.2 here.
    EXPECT_FLOAT_EQ (AmbrelLookAndFeel::faderCapArea (0, 0, 6, 100, 50.0f, capImage).getWidth(), 8.0f);
}

// Sliders the images do not cover, and vertical ones without a cap image, look exactly as the
// framework draws them (with this look's thumb radius, which the framework's drawing asks for).
TEST (AmbrelLookAndFeelTest, LinearSlidersFallBackToTheBaseDrawing)
{
    AmbrelLookAndFeel withImages;
    // withImages uses the default loader; withoutImages gets an empty image for every name.
    AmbrelLookAndFeel withoutImages (&noImage);
    // The reference look is a plain LookAndFeel_V4 reporting the same thumb radius of 5, so only
    // the drawing itself can differ.
    struct Base : juce::LookAndFeel_V4
    {
        int getSliderThumbRadius (juce::Slider&) override { return 5; }
    } base;

    const auto render = [] (juce::LookAndFeel& lookAndFeel, juce::Slider::SliderStyle style) {
        juce::Slider slider (style, juce::Slider::NoTextBox);
        slider.setBounds (0, 0, 40, 120);
        auto image = blankCanvas (40, 120);
        juce::Graphics g (image);
        // Track at x 0, y 5, 40 wide and 110 high, thumb at 40, with minimum and maximum positions
        // 5 and 115 in the order juce's drawLinearSlider takes them.
        lookAndFeel.drawLinearSlider (g, 0, 5, 40, 110, 40.0f, 5.0f, 115.0f, style, slider);
        return image;
    };

    // Horizontal sliders keep the base drawing even when the look has its images.
    EXPECT_TRUE (samePixels (render (withImages, juce::Slider::LinearHorizontal),
                             render (base, juce::Slider::LinearHorizontal)));
    EXPECT_TRUE (samePixels (render (withoutImages, juce::Slider::LinearVertical),
                             render (base, juce::Slider::LinearVertical)));
    // The vertical slider with images must differ from the base, which shows the cap image was
    // actually drawn.
    EXPECT_FALSE (samePixels (render (withImages, juce::Slider::LinearVertical),
                              render (base, juce::Slider::LinearVertical)));
}

TEST (AmbrelLookAndFeelTest, ButtonsUseTheNineSlicedImagesOrAFlatFill)
{
    // Draws a 160 by 30 button's background in the dark colour, neither highlighted nor down, so
    // only the toggle state varies between calls.
    const auto render = [] (AmbrelLookAndFeel& lookAndFeel, bool toggled) {
        juce::TextButton button;
        button.setBounds (0, 0, 160, 30);
        button.setToggleState (toggled, juce::dontSendNotification);
        auto image = blankCanvas (160, 30);
        juce::Graphics g (image);
        lookAndFeel.drawButtonBackground (g, button, juce::Colour (0xff2a1a10), false, false);
        return image;
    };

    AmbrelLookAndFeel withoutImages (&noImage);
    // Without images the background is a flat fill of the given colour, checked at the centre
    // within 1.
    expectColourNear (render (withoutImages, false).getPixelAt (80, 15), 0xff2a1a10, 1);

    AmbrelLookAndFeel withImages;
    const auto off = render (withImages, false);
    const auto on = render (withImages, true);
    // With images the off state is dark and the on state bright at the centre, so the toggle state
    // picks which image is stretched.
    EXPECT_LT (off.getPixelAt (80, 15).getBrightness(), 0.3f);
    EXPECT_GT (on.getPixelAt (80, 15).getBrightness(), 0.5f);
    // The rounded corners are stretched from the image's corners, never from its middle.
    EXPECT_EQ (off.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (on.getPixelAt (159, 29).getAlpha(), 0);
}

TEST (AmbrelLookAndFeelTest, KnobsTurnTheImageOrDrawTheVectorKnob)
{
    juce::Slider slider;
    // Angles from -pi to pi make one full turn, so proportion 0.5 lands on angle 0 and 0 on -pi.
    const auto render = [&slider] (AmbrelLookAndFeel& lookAndFeel, float proportion) {
        auto image = blankCanvas (80, 80);
        juce::Graphics g (image);
        // The knob occupies 11 to 69 on both axes of the 80 by 80 canvas, so its centre is (40,
        // 40).
        lookAndFeel.drawRotarySlider (g, 11, 11, 58, 58, proportion, -juce::MathConstants<float>::pi,
                                      juce::MathConstants<float>::pi, slider);
        return image;
    };

    // Halfway the pointer stands at twelve o'clock; at the start it points straight down.
    AmbrelLookAndFeel withImages;
    // (40, 24) lies 16 pixels above the centre and (40, 56) 16 below, so their brightness shows
    // which way the pointer points.
    EXPECT_GT (render (withImages, 0.5f).getPixelAt (40, 24).getBrightness(), 0.7f);
    EXPECT_LT (render (withImages, 0.5f).getPixelAt (40, 56).getBrightness(), 0.4f);
    EXPECT_GT (render (withImages, 0.0f).getPixelAt (40, 56).getBrightness(), 0.7f);

    AmbrelLookAndFeel withoutImages (&noImage);
    const auto vector = render (withoutImages, 0.5f);
    // The vector knob is probed 13 pixels from the centre instead of 16.
    EXPECT_GT (vector.getPixelAt (40, 27).getBrightness(), 0.7f);
    EXPECT_LT (vector.getPixelAt (40, 53).getBrightness(), 0.4f);
    // Both halfway drawings point up, yet they must differ, which shows the fallback does not use
    // the image path.
    EXPECT_FALSE (samePixels (vector, render (withImages, 0.5f)));
}

TEST (AmbrelLookAndFeelTest, ComboBoxesAndLabelsUseTheirOwnColours)
{
    AmbrelLookAndFeel lookAndFeel;
    juce::ComboBox combo;
    combo.setLookAndFeel (&lookAndFeel);
    combo.setBounds (0, 0, 120, 24);
    auto image = blankCanvas (120, 24);
    {
        juce::Graphics g (image);
        // The whole 120 by 24 box is passed as the button area, with the button not down.
        lookAndFeel.drawComboBox (g, 120, 24, false, 0, 0, 120, 24, combo);
    }
    // Left of the middle shows the look's combo background within 1; (106, 10), near the right
    // edge, carries the arrow colour with a tolerance of 30 for anti-aliasing.
    expectColourNear (image.getPixelAt (40, 12), 0xff1a1410, 1);
    expectColourNear (image.getPixelAt (106, 10), 0xffd0b880, 30); // the arrow
    combo.setLookAndFeel (nullptr);

    // The caption is wider than the 30 by 14 label; the look must still fill the label's own
    // background colour, checked at its corner.
    juce::Label label ({}, "WIDE CAPTION TEXT");
    label.setLookAndFeel (&lookAndFeel);
    label.setBounds (0, 0, 30, 14);
    label.setColour (juce::Label::backgroundColourId, juce::Colour (0xff102030));
    auto labelImage = blankCanvas (30, 14);
    {
        juce::Graphics g (labelImage);
        lookAndFeel.drawLabel (g, label);
    }
    expectColourNear (labelImage.getPixelAt (0, 0), 0xff102030, 1);
    label.setLookAndFeel (nullptr);
}

// The strip's narrow switches keep their whole word: the font shrinks until the word fits beside the
// tick (squeezed at most as far as the framework squeezes text); wide switches keep the framework's size.
TEST (AmbrelLookAndFeelTest, NarrowSwitchesShrinkTheirTextInsteadOfCuttingIt)
{
    struct Case
    {
        const char* text;
        int width, height;
        bool keepsFrameworkSize;
    };
    // Each case gives a word, the switch's width and height, and whether the framework's font
    // height is kept; Strum and Tremolo do not fit at that height, so their font shrinks.
    const Case cases[] { { "Strum", 48, 18, false }, { "Tremolo", 58, 18, false }, { "Arp", 42, 18, true },
                         { "Sync", 70, 16, true },   { "Mono", 58, 26, true } };
    for (const auto& c : cases)
    {
        // The framework's toggle font height is 0.75 of the height, capped at 15: 18 gives 13.5
        // and 26 gives 19.5, capped to 15.
        const float frameworkHeight = juce::jmin (15.0f, (float) c.height * 0.75f);
        const float height = AmbrelLookAndFeel::toggleFontHeight (c.text, c.width, c.height);
        EXPECT_EQ (height == frameworkHeight, c.keepsFrameworkSize) << c.text;
        // However narrow the switch, the font never drops below 9.
        EXPECT_GE (height, 9.0f) << c.text;
        // Room for the word is the width minus the tick (1.1 times the framework height, rounded)
        // minus 12: for Strum, 48 − round (14.85) − 12 = 21.
        const float room = (float) (c.width - juce::roundToInt (frameworkHeight * 1.1f) - 12);
        // Text may be squeezed horizontally down to the default minimum scale, so the squeezed
        // width is what must fit; the 0.01 absorbs float rounding.
        EXPECT_LE (juce::Font (height).getStringWidthFloat (c.text) * juce::Font::getDefaultMinimumHorizontalScaleFactor(),
                   room + 0.01f)
            << c.text;
    }
}

// The look and feel keeps each label's laid-out text between repaints: after any change of the text,
// font, size or justification a label draws exactly what a look and feel that never drew it draws.
TEST (AmbrelLookAndFeelTest, ALabelKeepsNoStaleTextAcrossChanges)
{
    // Renders the label at its own size onto a fresh transparent canvas.
    const auto draw = [] (AmbrelLookAndFeel& lookAndFeel, juce::Label& label) {
        auto image = blankCanvas (label.getWidth(), label.getHeight());
        juce::Graphics g (image);
        lookAndFeel.drawLabel (g, label);
        return image;
    };
    struct Change
    {
        const char* what;
        std::function<void (juce::Label&)> apply;
    };
    // The changes are applied in order to one label, so each builds on the previous ones; the last
    // sets text far too wide for the final 30-wide label.
    const Change changes[] {
        { "text", [] (juce::Label& l) { l.setText ("0.75", juce::dontSendNotification); } },
        { "font", [] (juce::Label& l) { l.setFont (juce::Font (13.0f)); } },
        { "width", [] (juce::Label& l) { l.setSize (30, 16); } },
        { "height", [] (juce::Label& l) { l.setSize (30, 22); } },
        { "justification", [] (juce::Label& l) { l.setJustificationType (juce::Justification::centredRight); } },
        { "text that no longer fits", [] (juce::Label& l) { l.setText ("WIDE CAPTION TEXT", juce::dontSendNotification); } },
    };

    AmbrelLookAndFeel kept;
    juce::Label label ({}, "0.50");
    label.setBounds (0, 0, 60, 16);
    label.setFont (juce::Font (10.0f));
    // kept draws the same label again and again, so anything it stores between draws is exercised
    // by every change.
    auto before = draw (kept, label);
    for (const auto& change : changes)
    {
        change.apply (label);
        const auto after = draw (kept, label);
        AmbrelLookAndFeel fresh;
        // A fresh look has drawn nothing before, so matching it shows kept reused nothing stale.
        EXPECT_TRUE (samePixels (after, draw (fresh, label))) << change.what;
        // Each change must also change the picture; otherwise the comparison with a fresh look
        // would prove nothing about that change.
        EXPECT_FALSE (after.getBounds() == before.getBounds() && samePixels (after, before)) << change.what;
        before = after;
    }

    // Another label that takes the place of a gone one is drawn with its own text.
    auto replaced = std::make_unique<juce::Label> (juce::String(), "ATK");
    replaced->setBounds (0, 0, 40, 14);
    // ATK is drawn and then destroyed; REL, at the same bounds, must then be drawn with its own
    // text and not with ATK's.
    draw (kept, *replaced);
    replaced.reset();
    juce::Label other ({}, "REL");
    other.setBounds (0, 0, 40, 14);
    AmbrelLookAndFeel fresh;
    EXPECT_TRUE (samePixels (draw (kept, other), draw (fresh, other)));
}
