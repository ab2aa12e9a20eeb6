#include "editor/AmbrelEditor.h"
#include "editor/EditorProbe.h"
#include "editor/SectionPainter.h"
#include "engine/processor/AmbrelProcessor.h"
#include "support/Parameters.h"

#include <gtest/gtest.h>

using namespace editor_probe;

namespace
{
    // One thing a page shows, by where its pixels land.
    struct Drawn
    {
        juce::String what;
        juce::Rectangle<int> area;
    };

    juce::String describe (juce::Component& component)
    {
        juce::String text;
        if (auto* label = dynamic_cast<juce::Label*> (&component))
            text = label->getText();
        else if (auto* button = dynamic_cast<juce::Button*> (&component))
            text = button->getButtonText();
        else if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (&component))
            text = client->getTooltip().upToFirstOccurrenceOf (" ", false, false);
        return juce::String (typeid (component).name()).fromLastOccurrenceOf ("juce", false, false) + " \"" + text
               + "\" " + component.getBounds().toString();
    }

    // Every visible control and caption of the page, and every text the editor paints behind them.
    std::vector<Drawn> drawnOnPage (AmbrelEditor& editor, int mode)
    {
        std::vector<Drawn> drawn;
        for (auto* child : editor.getChildren())
            if (child->isVisible() && ! child->getBounds().isEmpty())
                if (const auto area = drawnArea (*child); ! area.isEmpty())
                    drawn.push_back ({ describe (*child), area });
        for (const auto& text : SectionPainter::paintedTexts (mode))
            drawn.push_back ({ "painted \"" + text.text + "\"", textArea (text.text, text.font, text.area, text.justification) });
        return drawn;
    }

    std::string pageName (const ::testing::TestParamInfo<int>& info)
    {
        const juce::StringArray names { "Synth", "Sampler", "Drum" };
        return names[info.param - 1].toStdString();
    }

    class PageOverlapTest : public ::testing::TestWithParam<int>
    {
    protected:
        AmbrelProcessor processor;
        AmbrelEditor editor { processor };
    };
}

// Nothing a page draws lies on or touches anything else it draws (a pixel apart at least), and
// whatever stands in a painted section stays inside it. With the delay synced, as the beats knob then shows in the time knob's place.
TEST_P (PageOverlapTest, NothingDrawnOverlapsAndSectionsHoldTheirControls)
{
    const int mode = GetParam();
    testing_support::setRawParameter (processor.parameters, "MODE", (float) (mode - 1));
    editor.timerCallback(); // the page follows the mode at the next frame
    for (const float sync : { 0.0f, 1.0f })
    {
        testing_support::setRawParameter (processor.parameters, "DELAY_SYNC", sync);
        const auto drawn = drawnOnPage (editor, mode);
        for (size_t i = 0; i < drawn.size(); ++i)
            for (size_t j = i + 1; j < drawn.size(); ++j)
                EXPECT_FALSE (drawn[i].area.expanded (1).intersects (drawn[j].area))
                    << drawn[i].what << " at " << drawn[i].area.toString() << " and " << drawn[j].what << " at "
                    << drawn[j].area.toString();

        for (const auto& panel : SectionPainter::panelsOfMode (mode))
            for (const auto& item : drawn)
                if (panel.bounds.contains (item.area.getCentre()))
                {
                    EXPECT_TRUE (panel.bounds.contains (item.area))
                        << item.what << " at " << item.area.toString() << " leaves " << panel.title;
                }
    }
}

INSTANTIATE_TEST_SUITE_P (Pages, PageOverlapTest, ::testing::Values (1, 2, 3), pageName);
