#include "panels/OverlayPanel.h"

OverlayPanel::OverlayPanel (const juce::String& titleToShow) : title (titleToShow)
{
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
    if ((box == getLocalBounds() || ! box.contains (event.getPosition())) && onClose != nullptr)
        onClose();
}

juce::Rectangle<int> OverlayPanel::centredBox (int maxWidth, int maxHeight, int horizontalMargin, int verticalMargin) const
{
    const auto width = juce::jmin (getWidth() - horizontalMargin, maxWidth);
    const auto height = juce::jmin (getHeight() - verticalMargin, maxHeight);
    return getLocalBounds().withSizeKeepingCentre (width, height);
}
