#pragma once

#include "panels/OverlayPanel.h"

// The About overlay, with its own "Close" button.
class AboutPanel : public OverlayPanel
{
public:
    AboutPanel();

    void resized() override;

private:
    juce::TextButton closeButton { "Close" };
};
