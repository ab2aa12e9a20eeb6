#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A panel shown over the whole editor, with its content in a centred box. It closes through onClose,
// which the editor installs to hide it; a click outside the box and the Escape key ask for that too.
class OverlayPanel : public juce::Component
{
public:
    explicit OverlayPanel (const juce::String& title);

    std::function<void()> onClose;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress& key) override;

protected:
    // The centred box: the whole panel unless a panel has a box of its own.
    virtual juce::Rectangle<int> getBoxBounds() const { return getLocalBounds(); }

    // A box of at most maxWidth x maxHeight, keeping the given margins to the panel's edges.
    juce::Rectangle<int> centredBox (int maxWidth, int maxHeight, int horizontalMargin, int verticalMargin) const;

    // The dimmed editor and the box with its gold outline, as every overlay draws them.
    void paintDimmedBox (juce::Graphics& g) const;

    // Calls onClose when it is set: for the overlays' own "Close" buttons.
    void close() const;

    static constexpr juce::uint32 goldColour = 0xffd4a555;
    static constexpr juce::uint32 titleColour = 0xffe7c878;
    static constexpr juce::uint32 mutedColour = 0xff8a7350;
    static constexpr juce::uint32 bodyColour = 0xffcdbb95;

    // "Close" in the overlays' colours.
    static void styleCloseButton (juce::TextButton& button);

private:
    juce::String title;
};
