#include "editor/AmbrelEditor.h"
#include "editor/EditorProbe.h"
#include "engine/processor/AmbrelProcessor.h"
#include "panels/AboutPanel.h"
#include "panels/HelpPanel.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

using namespace editor_probe;

namespace
{
    struct OverlayCase
    {
        const char* name;
        std::function<std::unique_ptr<OverlayPanel>()> make;
        juce::Rectangle<int> closeBounds;
        juce::Point<float> insideBox;
    };

    const OverlayCase overlayCases[] {
        { "about", [] { return std::make_unique<AboutPanel>(); }, { 930, 680, 74, 26 }, { 262.0f, 182.0f } },
        { "help", [] { return std::make_unique<HelpPanel>(); }, { 972, 732, 78, 26 }, { 212.0f, 132.0f } },
    };

    class OverlayPanelsTest : public ::testing::TestWithParam<OverlayCase>
    {
    protected:
        std::unique_ptr<OverlayPanel> makePanel (int& closes) const
        {
            auto panel = GetParam().make();
            panel->setBounds (0, 0, 1280, 900);
            panel->onClose = [&closes] { ++closes; };
            return panel;
        }
    };
}

TEST_P (OverlayPanelsTest, CloseButtonAndClicksOutsideCloseButClicksInsideDoNot)
{
    int closes = 0;
    auto panel = makePanel (closes);

    auto* close = findButton (*panel, "Close");
    ASSERT_NE (close, nullptr);
    EXPECT_EQ (close->getBounds(), GetParam().closeBounds);

    clickAt (*panel, GetParam().insideBox);
    EXPECT_EQ (closes, 0);
    clickAt (*panel, { 0.0f, 0.0f });
    EXPECT_EQ (closes, 1);
    close->triggerClick();
    drainMessages();
    EXPECT_EQ (closes, 2);
}

TEST_P (OverlayPanelsTest, WithoutOnCloseNothingHappens)
{
    auto panel = GetParam().make();
    panel->setBounds (0, 0, 1280, 900);
    panel->setVisible (true);
    clickAt (*panel, { 0.0f, 0.0f });
    findButton (*panel, "Close")->triggerClick();
    drainMessages();
    EXPECT_TRUE (panel->isVisible());
}

INSTANTIATE_TEST_SUITE_P (Overlays, OverlayPanelsTest, ::testing::ValuesIn (overlayCases),
                          [] (const auto& param) { return std::string (param.param.name); });

TEST (HelpPanel, GuideScrollsAndSelectsButCannotBeEdited)
{
    HelpPanel panel;
    panel.setBounds (0, 0, 1280, 900);
    auto* guide = findOnly<juce::TextEditor> (panel);
    ASSERT_NE (guide, nullptr);
    EXPECT_EQ (guide->getBounds(), juce::Rectangle<int> (234, 200, 812, 502));
    EXPECT_TRUE (guide->isReadOnly());
    EXPECT_EQ (guide->getText(), juce::String (HelpPanel::guideText));

    guide->setHighlightedRegion ({ 0, 11 });
    EXPECT_EQ (guide->getHighlightedText(), "QUICK START");
    guide->keyPressed (juce::KeyPress ('x', {}, 'x'));
    guide->keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
    EXPECT_EQ (guide->getText(), juce::String (HelpPanel::guideText));
}

TEST (HelpPanel, GuideIsPlainTextInItsSectionsWithinEightyColumns)
{
    const auto lines = juce::StringArray::fromLines (HelpPanel::guideText);
    for (const auto& line : lines)
    {
        EXPECT_LE (line.length(), 80) << line;
        for (auto c : line)
            EXPECT_LT ((int) c, 128) << line;
    }
    int last = -1;
    for (const auto* heading : { "QUICK START", "PRESET BAR (top)", "MODES", "THE SYNTH PANEL (left to right)",
                                 "ADVANCED panel", "MOD - the Modulation Constellation", "EFFECTS ROW", "MASTER",
                                 "PERFORMANCE STRIP", "SAMPLER MODE", "DRUM MODE", "TIPS", "SUPPORT" })
    {
        int index = -1;
        for (int i = 0; i < lines.size() && index < 0; ++i)
            if (lines[i].startsWith (heading))
                index = i;
        EXPECT_GT (index, last) << heading;
        last = index;
    }
}

TEST (AboutPanel, ShowsTheProductNameInTheTitleArea)
{
    EXPECT_STREQ (AboutPanel::productTitle, "AMBREL");

    AboutPanel panel;
    panel.setBounds (0, 0, 1280, 900);
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);

    // The title, gold on the box's dark gradient, left in the box; outside the box only the dimmed editor.
    int titlePixels = 0;
    for (int y = 206; y < 250; ++y)
        for (int x = 294; x < 460; ++x)
            titlePixels += image.getPixelAt (x, y).getRed() > 180 ? 1 : 0;
    EXPECT_GT (titlePixels, 300);
    EXPECT_LT (image.getPixelAt (100, 100).getBrightness(), 0.05f);

}

namespace
{
    // Pumps until the condition holds (focus comes back from the X server), for a bounded number of rounds.
    bool pumpUntil (const std::function<bool()>& condition)
    {
        for (int round = 0; round < 200 && ! condition(); ++round)
            pumpMessagesFor (20);
        return condition();
    }
}

TEST (EditorOverlays, OpenOnTopWithFocusAndCloseAgain)
{
    AmbrelProcessor processor;
    AmbrelEditor editor (processor);
    editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor.setVisible (true);

    for (const auto* buttonText : { "About", "Help" })
    {
        findButton (editor, buttonText)->triggerClick();
        const auto visibleOverlay = [&]() -> OverlayPanel* {
            for (auto* overlay : findAll<OverlayPanel> (editor))
                if (overlay->isVisible())
                    return overlay;
            return nullptr;
        };
        ASSERT_TRUE (pumpUntil ([&] { return visibleOverlay() != nullptr && visibleOverlay()->hasKeyboardFocus (true); }))
            << buttonText;
        auto* shown = visibleOverlay();
        EXPECT_EQ (editor.getChildren().getLast(), shown);
        EXPECT_EQ (shown->getBounds(), editor.getLocalBounds());

        findButton (*shown, "Close")->triggerClick();
        EXPECT_TRUE (pumpUntil ([&] { return ! shown->isVisible(); })) << buttonText;
    }
}
