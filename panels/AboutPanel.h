#pragma once

#include "panels/OverlayPanel.h"

#include <array>
#include <initializer_list>

// The About splash: name, version, tagline, the features in two columns and the credit lines.
class AboutPanel : public OverlayPanel
{
public:
    AboutPanel();

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr const char* productTitle = "AMBREL";

    // One titled group of the feature columns.
    struct FeatureGroup
    {
        juce::String title;
        juce::StringArray bullets;
    };

    // The four groups: the left column's two, then the right column's.
    static const std::array<FeatureGroup, 4>& features();

protected:
    juce::Rectangle<int> getBoxBounds() const override { return centredBox (760, 540, 40, 40); }

private:
    void drawFeatureColumn (juce::Graphics& g, int x, int y, int width, std::initializer_list<FeatureGroup> groups) const;

    juce::TextButton closeButton { "Close" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
};
