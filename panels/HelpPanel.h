#pragma once

#include "panels/OverlayPanel.h"

// The user guide: a read-only, scrollable text in a centred box.
class HelpPanel : public OverlayPanel
{
public:
    HelpPanel();

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The guide as shown, compiled into the program.
    static const char* const guideText;

protected:
    juce::Rectangle<int> getBoxBounds() const override { return centredBox (860, 640, 36, 30); }

private:
    juce::TextEditor guideEditor;
    juce::TextButton closeButton { "Close" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpPanel)
};
