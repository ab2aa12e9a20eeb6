#include "panels/AboutPanel.h"

AboutPanel::AboutPanel() : OverlayPanel ("Ambrel")
{
    closeButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff2a2018));
    closeButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffe7c878));
    closeButton.onClick = [this] {
        if (onClose != nullptr)
            onClose();
    };
    addAndMakeVisible (closeButton);
}

void AboutPanel::resized()
{
    closeButton.setBounds (getLocalBounds().withSizeKeepingCentre (80, 28).translated (0, 60));
}
