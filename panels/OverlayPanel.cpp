/*
 * Draws an overlay. The base paint fills the panel and centres its title, while subclasses use
 * centredBox and paintDimmedBox to draw a framed box over the dimmed editor. A click outside that
 * box, any click when the box is the whole panel, and the Escape key all call onClose, which does
 * nothing until the editor sets it.
 */
#include "panels/OverlayPanel.h"

OverlayPanel::OverlayPanel (const juce::String& titleToShow) : title (titleToShow)
{
    // Lets the panel take the keyboard focus that keyPressed needs to see Escape.
    setWantsKeyboardFocus (true);
}

void OverlayPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xe0100c08));
    g.setColour (juce::Colour (0xffe7c878));
    g.setFont (juce::Font (18.0f, juce::Font::bold));
    g.drawText (title, getLocalBounds(), juce::Justification::centred, true);
}

void OverlayPanel::mouseDown (const juce::MouseEvent& event)
{
    const auto box = getBoxBounds();
    // With the default box the whole panel counts as outside, so any click closes it; a panel with
    // its own box closes only on clicks that miss the box.
    if ((box == getLocalBounds() || ! box.contains (event.getPosition())) && onClose != nullptr)
        onClose();
}

bool OverlayPanel::keyPressed (const juce::KeyPress& key)
{
    // Other keys return false so they pass on to the parent components.
    if (key != juce::KeyPress::escapeKey)
        return false;
    close();
    return true;
}

juce::Rectangle<int> OverlayPanel::centredBox (int maxWidth, int maxHeight, int horizontalMargin, int verticalMargin) const
{
    // Example: in a 600x400 panel with maxWidth 500 and horizontalMargin 200, the width is min
    // (600 - 200, 500) = 400.
    const auto width = juce::jmin (getWidth() - horizontalMargin, maxWidth);
    const auto height = juce::jmin (getHeight() - verticalMargin, maxHeight);
    return getLocalBounds().withSizeKeepingCentre (width, height);
}

void OverlayPanel::paintDimmedBox (juce::Graphics& g) const
{
    g.fillAll (juce::Colour (0xd2000000));
    const auto box = getBoxBounds().toFloat();
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff241a12), box.getY(), juce::Colour (0xff0f0b08),
                                                       box.getBottom()));
    g.fillRoundedRectangle (box, 12.0f);
    g.setColour (juce::Colour (goldColour));
    // The outline is inset by 1.5 so the 2-pixel stroke stays inside the filled box; jmax keeps
    // the size from going negative on a tiny box.
    g.drawRoundedRectangle (box.getX() + 1.5f, box.getY() + 1.5f, juce::jmax (box.getWidth() - 3.0f, 0.0f),
                            juce::jmax (box.getHeight() - 3.0f, 0.0f), 12.0f, 2.0f);
}

void OverlayPanel::close() const
{
    if (onClose != nullptr)
        onClose();
}

void OverlayPanel::styleCloseButton (juce::TextButton& button)
{
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff2a2018));
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (titleColour));
}
