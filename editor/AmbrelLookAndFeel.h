#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/LabelTextCache.h"

// The editor's dark brown and gold look: one colour scheme, knobs, vertical faders and buttons drawn
// from small embedded images, labels with a soft drop shadow, and vector drawings that take over
// wherever an image is missing.
class AmbrelLookAndFeel : public juce::LookAndFeel_V4
{
public:
    using ImageLoader = juce::Image (*) (const juce::String& fileName);

    AmbrelLookAndFeel();
    // Loads the control images through the given loader; the default one reads the embedded files.
    explicit AmbrelLookAndFeel (ImageLoader loadImage);

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    // A value box whose text, while it is typed, stays whole inside the box however small the box is.
    juce::Label* createSliderTextBox (juce::Slider&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    // The colour a text button's caption is drawn in.
    static juce::Colour buttonTextColour (const juce::TextButton&, bool shouldDrawButtonAsDown);
    // The font height a switch's text is drawn with: the framework's height for the button, made
    // smaller (down to 9 points) when the word would not fit beside the tick even squeezed.
    static float toggleFontHeight (const juce::String& text, int buttonWidth, int buttonHeight);
    // Whether a switch of that size has room for its word beside the tick, squeezed at the smallest size.
    static bool toggleTextFits (const juce::String& text, int buttonWidth, int buttonHeight);
    // The font a text is drawn with in a box of that width: shrunk, down to a still readable size, when
    // it would not fit.
    static juce::Font fittedFont (juce::Font font, const juce::String& text, int width);
    // Where a vertical fader of that track draws a cap image of that size.
    static juce::Rectangle<float> faderCapArea (int x, int y, int width, int height, float sliderPos,
                                                juce::Point<int> imageSize);

private:
    void drawNineSliceImage (juce::Graphics&, const juce::Image&, juce::Rectangle<int> area);
    void drawVectorKnob (juce::Graphics&, float cx, float cy, float m, float angle, float rotaryStartAngle,
                         float rotaryEndAngle);

    juce::Image knobImage;
    juce::Image faderCapImage;
    juce::Image buttonOffImage;
    juce::Image buttonOnImage;
    LabelTextCache labelLines;
};
