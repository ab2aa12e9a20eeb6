#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A panel shown over the whole editor. It closes through onClose, which the editor installs to hide
// it; a click anywhere outside the panel's content asks for that too.
class OverlayPanel : public juce::Component
{
public:
    explicit OverlayPanel (const juce::String& title);

    std::function<void()> onClose;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    juce::String title;
};
