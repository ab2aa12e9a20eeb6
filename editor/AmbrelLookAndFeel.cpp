/*
 * Paints the instrument's buttons, switches, combo boxes, labels, sliders and knobs in one warm
 * colour scheme. The constructor applies the colour table and loads four images through a loader;
 * the default loader is loadEmbeddedImage, and any other loader can be passed in instead. Each
 * image drawing falls back to plain vector drawing when its image is not valid. Buttons choose
 * their image and their text colour from the same "on look" test, so the two always agree. Labels
 * and the slider text box editor both shrink text that does not fit through fittedFont; labels
 * keep their fitted lines in labelLines between paints.
 */
#include "editor/AmbrelLookAndFeel.h"
#include "editor/EmbeddedResources.h"

namespace
{
    // A background brighter than this counts as "on", in drawButtonBackground and in
    // buttonTextColour alike.
    constexpr float brightnessForOnLook = 0.35f;
    // On an "on" button, a text colour brighter than this is swapped for darkText so it stays
    // readable on the bright image.
    constexpr float brightnessForDarkText = 0.4f;
    const juce::Colour darkText { 0xff201810 };

    // One entry of the scheme: a framework colour id and the ARGB value the constructor sets for
    // it.
    struct SchemeColour
    {
        int colourId;
        juce::uint32 argb;
    };

    // Applied once, in table order. The zero-alpha entry makes the slider text box outline
    // invisible.
    constexpr SchemeColour schemeColours[] = {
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

    // The angle is in cos/sin terms: zero points right, and it turns clockwise on screen because y
    // grows downward. Callers subtract halfPi from the framework's rotary angles, which measure
    // from straight up.
    void strokeRadial (juce::Graphics& g, float cx, float cy, float angle, float innerRadius, float outerRadius,
                       float thickness)
    {
        g.drawLine (cx + innerRadius * std::cos (angle), cy + innerRadius * std::sin (angle),
                    cx + outerRadius * std::cos (angle), cy + outerRadius * std::sin (angle), thickness);
    }

    // The bounding square of a circle, as fillEllipse and drawEllipse take it.
    juce::Rectangle<float> circle (float cx, float cy, float radius)
    {
        return { cx - radius, cy - radius, 2.0f * radius, 2.0f * radius };
    }
}

AmbrelLookAndFeel::AmbrelLookAndFeel() : AmbrelLookAndFeel (&loadEmbeddedImage) {}

// An image the loader cannot supply comes back invalid, which selects the vector fallback wherever
// that image is drawn.
AmbrelLookAndFeel::AmbrelLookAndFeel (ImageLoader loadImage)
{
    for (const auto& colour : schemeColours)
        setColour (colour.colourId, juce::Colour (colour.argb));

    knobImage = loadImage ("knob_macro.png");
    faderCapImage = loadImage ("fader_cap.png");
    buttonOffImage = loadImage ("btn_off.png");
    buttonOnImage = loadImage ("btn_on.png");
}

void AmbrelLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                              const juce::Colour& backgroundColour,
                                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto w = button.getWidth();
    const auto h = button.getHeight();
    // The "on" image is shown while the button is pressed, toggled on, or coloured brighter than
    // brightnessForOnLook.
    const bool onLook = shouldDrawButtonAsDown || button.getToggleState()
                        || backgroundColour.getBrightness() > brightnessForOnLook;

    // The images are used only as a pair; with either one missing, the button is drawn as a flat
    // rounded rectangle below.
    if (buttonOffImage.isValid() && buttonOnImage.isValid())
    {
        drawNineSliceImage (g, onLook ? buttonOnImage : buttonOffImage, button.getLocalBounds());
        // The hover glow is left out while pressed. It is inset by a pixel, and jmax keeps its
        // size from going negative on a button two pixels wide or less.
        if (shouldDrawButtonAsHighlighted && ! shouldDrawButtonAsDown)
        {
            g.setColour (juce::Colour (0x16ffe6b4));
            g.fillRoundedRectangle (1.0f, 1.0f, (float) juce::jmax (w - 2, 0), (float) juce::jmax (h - 2, 0), 3.0f);
        }
        return;
    }

    // Fallback: the passed colour brightens a little on hover and a little more when pressed.
    auto fill = backgroundColour;
    if (shouldDrawButtonAsDown)
        fill = fill.brighter (0.1f);
    else if (shouldDrawButtonAsHighlighted)
        fill = fill.brighter (0.05f);

    // The half-pixel offset puts the one-pixel outline on pixel centres so it draws sharp.
    const juce::Rectangle<float> area (0.5f, 0.5f, (float) juce::jmax (w - 1, 0), (float) juce::jmax (h - 1, 0));
    g.setColour (fill);
    g.fillRoundedRectangle (area, 3.0f);
    g.setColour (juce::Colour (0x1e785a32));
    g.drawRoundedRectangle (area, 3.0f, 1.0f);
}

juce::Font AmbrelLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The height is the button's height less 12, capped at 12: a 20-pixel button gets 8, and a
    // button 24 pixels or taller gets 12.
    return juce::Font ((float) juce::jmin (buttonHeight - 12, 12));
}

juce::Colour AmbrelLookAndFeel::buttonTextColour (const juce::TextButton& button, bool shouldDrawButtonAsDown)
{
    const bool toggled = button.getToggleState();
    const auto background = button.findColour (toggled ? juce::TextButton::buttonOnColourId
                                                        : juce::TextButton::buttonColourId);
    // The same test as the background, but the background comes from the button's own colour ids
    // rather than from the colour the framework passes in.
    const bool wantsDarkText = shouldDrawButtonAsDown || toggled || background.getBrightness() > brightnessForOnLook;

    auto colour = button.findColour (toggled ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId);
    if (wantsDarkText && colour.getBrightness() > brightnessForDarkText)
        colour = darkText;
    // A disabled button's text is drawn at half opacity.
    return colour.withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);
}

void AmbrelLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool,
                                        bool shouldDrawButtonAsDown)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);
    g.setColour (buttonTextColour (button, shouldDrawButtonAsDown));

    const int width = button.getWidth();
    const int height = button.getHeight();
    // Example: a 60 x 24 button with a 12-pixel font gets yIndent = min(4, 7) = 4, cornerSize = 12
    // and fontHeight = 7. That gives left and right indents of min(7, 2 + 12/2) = 7 each, leaving
    // 46 pixels for the text. An edge connected to a neighbour divides the corner by 4 instead of
    // 2.
    const int yIndent = juce::jmin (4, juce::roundToInt ((float) height * 0.3f));
    const int cornerSize = juce::jmin (width, height) / 2;
    const int fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    const int leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const int textWidth = width - leftIndent - rightIndent;

    // A button too narrow for both indents draws no text. Otherwise the text is centred on at most
    // two lines.
    if (textWidth > 0)
        g.drawFittedText (button.getButtonText(), leftIndent, yIndent, textWidth, height - yIndent * 2,
                          juce::Justification::centred, 2);
}

namespace
{
    // The framework's switch geometry: the tick box scales with the font, the text starts after it.
    float frameworkToggleFontHeight (int buttonHeight) { return juce::jmin (15.0f, (float) buttonHeight * 0.75f); }
    // Example: a 16-pixel switch has a font height of min(15, 12) = 12, so its text starts
    // round(13.2) + 10 = 23 pixels in.
    int toggleTextInset (float fontHeight) { return juce::roundToInt (fontHeight * 1.1f) + 10; }
    constexpr float smallestToggleFontHeight = 9.0f;
    constexpr int toggleTextRightMargin = 2;
}

// The width left of the switch is divided by the minimum horizontal scale factor, because
// drawFittedText may squeeze text by that factor. The font therefore shrinks only when the text
// would not fit even when squeezed, and then in proportion, never below 9.
float AmbrelLookAndFeel::toggleFontHeight (const juce::String& text, int buttonWidth, int buttonHeight)
{
    const float height = frameworkToggleFontHeight (buttonHeight);
    const auto available = (float) (buttonWidth - toggleTextInset (height) - toggleTextRightMargin)
                           / juce::Font::getDefaultMinimumHorizontalScaleFactor();
    const float needed = juce::Font (height).getStringWidthFloat (text);
    // A measured width of zero (empty text) keeps the full height and avoids dividing by zero.
    if (needed <= available || needed <= 0.0f)
        return height;
    return juce::jmax (smallestToggleFontHeight, height * available / needed);
}

// Measures the smallest, fully squeezed form of the text against the same inset and margin that
// drawToggleButton uses. False when nothing is left beside the tick box.
bool AmbrelLookAndFeel::toggleTextFits (const juce::String& text, int buttonWidth, int buttonHeight)
{
    const auto available = (float) (buttonWidth - toggleTextInset (frameworkToggleFontHeight (buttonHeight))
                                    - toggleTextRightMargin);
    const float squeezed = juce::Font (smallestToggleFontHeight).getStringWidthFloat (text)
                           * juce::Font::getDefaultMinimumHorizontalScaleFactor();
    return available > 0.0f && squeezed <= available;
}

void AmbrelLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                          bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // As the framework draws a switch, except that a word too long for a narrow switch gets a
    // smaller font instead of losing its end to an ellipsis.
    const float frameworkHeight = frameworkToggleFontHeight (button.getHeight());
    // The tick box is 1.1 times the font height square, sits 4 pixels from the left edge and is
    // centred vertically.
    const float tickWidth = frameworkHeight * 1.1f;
    drawTickBox (g, button, 4.0f, ((float) button.getHeight() - tickWidth) * 0.5f, tickWidth, tickWidth,
                 button.getToggleState(), button.isEnabled(), shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    // A switch too narrow for its word even at the smallest size shows the tick box alone; the page
    // writes the word beside it.
    if (! toggleTextFits (button.getButtonText(), button.getWidth(), button.getHeight()))
        return;

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (toggleFontHeight (button.getButtonText(), button.getWidth(), button.getHeight()));
    if (! button.isEnabled())
        g.setOpacity (0.5f);
    // The text is placed in the same inset that toggleTextFits measured against, on up to 10
    // lines.
    g.drawFittedText (button.getButtonText(),
                      button.getLocalBounds()
                          .withTrimmedLeft (toggleTextInset (frameworkHeight))
                          .withTrimmedRight (toggleTextRightMargin),
                      juce::Justification::centredLeft, 10);
}

// Draws only the background, the outline and the arrow. The arrow is a downward triangle 8 pixels
// wide and 6 high, spanning 18 to 10 pixels from the right edge and centred vertically.
void AmbrelLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                      juce::ComboBox& box)
{
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 3.0f);
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (width - 1, 0), (float) juce::jmax (height - 1, 0), 3.0f,
                            1.0f);

    const auto w = (float) width;
    const auto midY = (float) height / 2.0f;
    juce::Path arrow;
    arrow.addTriangle (w - 18.0f, midY - 3.0f, w - 10.0f, midY - 3.0f, w - 14.0f, midY + 3.0f);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    g.fillPath (arrow);
}

void AmbrelLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The text runs up to the arrow this look draws (18 to 10 pixels from the right edge), so a
    // narrow box keeps its text readable instead of shrinking it to a few pixels.
    constexpr int arrowSpace = 20;
    // A one-pixel inset keeps the text inside the outline. jmax keeps a box smaller than the arrow
    // space from getting a negative size.
    label.setBounds (1, 1, juce::jmax (box.getWidth() - arrowSpace, 0), juce::jmax (box.getHeight() - 2, 0));
    label.setFont (getComboBoxFont (box));
}

void AmbrelLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // The background is filled even when the label has no text.
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    const auto text = label.getText();
    const int width = label.getWidth();
    const int height = label.getHeight();

    if (text.isEmpty())
        return;

    // A caption that does not fit shrinks rather than being cut. The shadow is the same line, a
    // pixel lower.
    const auto& line = labelLines.lineFor (label, text, label.getFont(), { width, height }, label.getJustificationType(),
                                           &AmbrelLookAndFeel::fittedFont);
    // The shadow is drawn first so the text colour lands on top of it.
    g.setColour (juce::Colour (0x20000000));
    line.draw (g, juce::AffineTransform::translation (0.0f, 1.0f));
    g.setColour (label.findColour (juce::Label::textColourId));
    line.draw (g);
}

// Scales the height by width / measured, down to a floor of 6.5. Example: a 12-pixel font
// measuring 80 pixels in a 60-pixel label becomes 9 pixels high. Text that fits, empty text, and
// widths of one pixel or less return the font unchanged.
juce::Font AmbrelLookAndFeel::fittedFont (juce::Font font, const juce::String& text, int width)
{
    constexpr float smallestReadableHeight = 6.5f;
    const float measured = font.getStringWidthFloat (text);
    if (text.isNotEmpty() && measured > (float) width && width > 1)
        font.setHeight (juce::jmax (smallestReadableHeight, font.getHeight() * (float) width / measured));
    return font;
}

juce::Label* AmbrelLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // The framework builds the box; the look then only hooks what happens when the box's text
    // editor opens.
    auto* box = LookAndFeel_V4::createSliderTextBox (slider);

    // The framework edits in the label's font below an indent of four pixels, which in a box twelve
    // pixels high leaves the typed text cut in half: the editor gets a font the box holds, centred.
    box->onEditorShow = [box] {
        auto* editor = box->getCurrentTextEditor();
        if (editor == nullptr)
            return;
        // A one-pixel border and indent leave room for the typed text in boxes only a dozen pixels
        // high.
        constexpr int border = 1, indent = 1;
        editor->setBorder (juce::BorderSize<int> (border));
        editor->setIndents (indent, 0);
        editor->setJustification (juce::Justification::centred);
        // The height is capped at what the box holds inside its borders. The width budget is the
        // box width less the borders, the indents and two spare pixels: a box 40 pixels wide
        // allows 34.
        const auto fitText = [box, editor] {
            auto font = box->getFont();
            font.setHeight (juce::jmin (font.getHeight(), (float) (box->getHeight() - 2 * border)));
            editor->applyFontToAllText (fittedFont (font, editor->getText(), box->getWidth() - 2 * (border + indent) - 2));
        };
        // Refitting on every change shrinks the typed text as it grows, instead of letting it
        // scroll out of view.
        editor->onTextChange = fitText;
        fitText();
    };
    return box;
}

juce::Rectangle<float> AmbrelLookAndFeel::faderCapArea (int x, int y, int width, int height, float sliderPos,
                                                       juce::Point<int> imageSize)
{
    // The cap is at most 14 pixels wide, or the track width plus 2, and keeps the image's aspect
    // ratio. Example: a 28 x 40 image on a 10-pixel track gives a cap 12 wide and about 17 high.
    const float capW = (float) juce::jmin (14, width + 2);
    const float capH = capW * (float) imageSize.y / (float) imageSize.x;
    const float lowest = (float) (y + height) - capH;
    // The cap centres on the slider position but is clamped so it never leaves the track, at
    // either end.
    const float capY = juce::jmax ((float) y, juce::jmin (sliderPos - capH / 2.0f, lowest));
    const float cx = (float) x + (float) width / 2.0f;
    return { cx - capW / 2.0f, capY, capW, capH };
}

void AmbrelLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float minSliderPos, float maxSliderPos,
                                          juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Only vertical faders with a valid cap image get the custom look; every other slider is drawn
    // as the framework draws it.
    if (style != juce::Slider::LinearVertical || ! faderCapImage.isValid())
    {
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style,
                                                slider);
        return;
    }

    const float cx = (float) x + (float) width / 2.0f;
    // A 4-pixel track, centred. The part from the slider position down to the bottom is filled
    // brighter to show the value.
    const juce::Rectangle<float> track (cx - 2.0f, (float) y, 4.0f, (float) height);
    g.setColour (juce::Colour (0xff15110c));
    g.fillRoundedRectangle (track, 2.0f);
    g.setColour (juce::Colour (0xff3a2e1e));
    g.drawRoundedRectangle (track, 2.0f, 1.0f);
    g.setColour (juce::Colour (0xff8a6a30));
    g.fillRoundedRectangle (cx - 2.0f, sliderPos, 4.0f, (float) (y + height) - sliderPos, 2.0f);

    const auto cap = faderCapArea (x, y, width, height, sliderPos,
                                   { faderCapImage.getWidth(), faderCapImage.getHeight() });
    // The cap is drawn after the track so it covers the fill at the current position.
    g.drawImage (faderCapImage, cap, juce::RectanglePlacement::centred);
}

int AmbrelLookAndFeel::getSliderThumbRadius (juce::Slider&)
{
    // A fixed radius for every slider; the framework uses it to inset a linear slider's travel
    // from the ends of its track.
    return 5;
}

void AmbrelLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                          juce::Slider&)
{
    const float m = (float) juce::jmin (width, height);
    const float cx = (float) x + (float) width / 2.0f;
    const float cy = (float) y + (float) height / 2.0f;
    // The value's angle is interpolated linearly between the rotary start and end angles.
    const float angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);

    if (! knobImage.isValid())
    {
        drawVectorKnob (g, cx, cy, m, angle, rotaryStartAngle, rotaryEndAngle);
        return;
    }

    // The image carries its own pointer mark, so turning the whole image shows the value.
    juce::Graphics::ScopedSaveState state (g);
    // Rotating about the knob's centre turns the image in place; the saved state undoes the
    // transform when it goes out of scope.
    g.addTransform (juce::AffineTransform::rotation (angle, cx, cy));
    g.drawImage (knobImage, { cx - m / 2.0f, cy - m / 2.0f, m, m }, juce::RectanglePlacement::centred);
}

// Layers from back to front: two offset shadows, the body, the face, 24 faint rings, a highlight,
// eleven scale ticks, the pointer and a centre cap. R is 45 percent of the knob's smaller side,
// and the face radius r is 78 percent of R.
void AmbrelLookAndFeel::drawVectorKnob (juce::Graphics& g, float cx, float cy, float m, float angle,
                                        float rotaryStartAngle, float rotaryEndAngle)
{
    const float R = 0.45f * m;
    const float r = 0.78f * R;

    g.setColour (juce::Colour (0x50000000));
    g.fillEllipse (cx - R - 1.0f, cy - R + 2.0f, 2.0f * R + 2.0f, 2.0f * R + 2.0f);
    g.setColour (juce::Colour (0x28000000));
    g.fillEllipse (cx - R - 2.0f, cy - R + 4.0f, 2.0f * R + 4.0f, 2.0f * R + 4.0f);

    juce::ColourGradient body (juce::Colour (0xff4a4040), cx, cy - R, juce::Colour (0xff1a1515), cx, cy + R, false);
    body.addColour (0.5, juce::Colour (0xff2a2424));
    g.setGradientFill (body);
    g.fillEllipse (circle (cx, cy, R));
    g.setColour (juce::Colour (0x28786450));
    g.drawEllipse (cx - R + 0.5f, cy - R + 0.5f, 2.0f * R - 1.0f, 2.0f * R - 1.0f, 1.0f);

    juce::ColourGradient face (juce::Colour (0xff3c3535), cx - 0.3f * r, cy - 0.3f * r, juce::Colour (0xff1c1818),
                               cx + 0.5f * r, cy + 0.5f * r, true);
    face.addColour (0.3, juce::Colour (0xff333030));
    face.addColour (0.7, juce::Colour (0xff252020));
    g.setGradientFill (face);
    g.fillEllipse (circle (cx, cy, r));

    // The rings run from 0.3r to about 0.94r, with alpha cycling through 8, 12 and 16 so they read
    // as brushed metal.
    for (int i = 0; i < 24; ++i)
    {
        g.setColour (juce::Colour ((juce::uint8) 0x50, (juce::uint8) 0x46, (juce::uint8) 0x3c,
                                   (juce::uint8) ((i % 3 + 2) * 4)));
        g.drawEllipse (circle (cx, cy, (0.3f + 0.028f * (float) i) * r), 0.4f);
    }

    g.setGradientFill (juce::ColourGradient (juce::Colour (0x1ec8b496), cx - 0.4f * r, cy - 0.4f * r,
                                             juce::Colours::transparentBlack, cx + 0.2f * r, cy + 0.2f * r, true));
    g.fillEllipse (circle (cx, cy, r));

    g.setColour (juce::Colour (0x3cb4a082));
    // Eleven ticks mark the two ends and each tenth of the range, 2 to 5 pixels outside the body.
    for (int i = 0; i <= 10; ++i)
    {
        const float tick = rotaryStartAngle + ((float) i / 10.0f) * (rotaryEndAngle - rotaryStartAngle)
                           - juce::MathConstants<float>::halfPi;
        strokeRadial (g, cx, cy, tick, R + 2.0f, R + 5.0f, 1.0f);
    }

    // The pointer is turned back a quarter turn so that a rotary angle of zero points straight up.
    const float pointer = angle - juce::MathConstants<float>::halfPi;
    // Three strokes from wide and faint to thin and bright make a glowing pointer line.
    constexpr std::pair<juce::uint32, float> pointerStrokes[] = {
        { 0x1effdc96, 4.0f }, { 0xffeeddbb, 2.0f }, { 0xffffffee, 1.0f }
    };
    for (const auto& [argb, thickness] : pointerStrokes)
    {
        g.setColour (juce::Colour (argb));
        strokeRadial (g, cx, cy, pointer, 0.2f * r, 0.85f * r, thickness);
    }

    const float c = 0.18f * r;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3a3333), cx, cy - c, juce::Colour (0xff1a1616), cx,
                                             cy + c, false));
    g.fillEllipse (circle (cx, cy, c));
    g.setColour (juce::Colour (0x23645546));
    g.drawEllipse (circle (cx, cy, c), 0.7f);
}

// Draws the image stretched to any area while its corners keep their size: corners are copied
// unscaled and the edges and middle are stretched.
void AmbrelLookAndFeel::drawNineSliceImage (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area)
{
    if (! image.isValid())
        return;

    const int iw = image.getWidth();
    const int ih = image.getHeight();
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // The corner size is at most 12 and stays below half the image's size. On the screen it is
    // halved again for an area too small to hold two corners. Example: a 40 x 30 image on a 100 x
    // 20 area gives c = 12, cw = 12 and ch = 10.
    const int c = juce::jmin (12, iw / 2 - 1, ih / 2 - 1);
    const int cw = juce::jmin (w / 2, c);
    const int ch = juce::jmin (h / 2, c);

    struct Piece
    {
        int dx, dy, dw, dh, sx, sy, sw, sh;
    };
    // Each piece is a destination rectangle and then its source rectangle in the image: four
    // corners, the top and bottom edges, the left and right edges, then the middle.
    const Piece pieces[] = {
        { x, y, cw, ch, 0, 0, c, c },
        { x + w - cw, y, cw, ch, iw - c, 0, c, c },
        { x, y + h - ch, cw, ch, 0, ih - c, c, c },
        { x + w - cw, y + h - ch, cw, ch, iw - c, ih - c, c, c },
        { x + cw, y, w - 2 * cw, ch, c, 0, iw - 2 * c, c },
        { x + cw, y + h - ch, w - 2 * cw, ch, c, ih - c, iw - 2 * c, c },
        { x, y + ch, cw, h - 2 * ch, 0, c, c, ih - 2 * c },
        { x + w - cw, y + ch, cw, h - 2 * ch, iw - c, c, c, ih - 2 * c },
        { x + cw, y + ch, w - 2 * cw, h - 2 * ch, c, c, iw - 2 * c, ih - 2 * c },
    };

    // Pieces with no size are skipped. For example, an area exactly two corners wide has no middle
    // column.
    for (const auto& p : pieces)
        if (p.dw > 0 && p.dh > 0)
            g.drawImage (image, p.dx, p.dy, p.dw, p.dh, p.sx, p.sy, p.sw, p.sh);
}
