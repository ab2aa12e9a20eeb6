/*
 * Tests the About and Help overlays through one parameterised suite, then each panel on its own.
 * Each OverlayCase holds a factory, the Close button's expected bounds and a point inside the
 * panel's box. The fixture builds the panel at 1280 by 900 and counts onClose calls, and the
 * parameterised tests check clicks, the Close button and Escape against that count. The Help tests
 * read HelpPanel::guideText through its read-only editor. The last test opens both overlays inside
 * a real desktop window of an AmbrelEditor and pumps the message loop until focus and visibility
 * settle.
 */
#include "editor/AmbrelEditor.h"
#include "editor/EditorProbe.h"
#include "engine/processor/AmbrelProcessor.h"
#include "panels/AboutPanel.h"
#include "panels/HelpPanel.h"
#include "editor/SectionPainter.h"
#include "support/Parameters.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

using namespace editor_probe;

namespace
{
    // One row of the suite: name becomes the test-name suffix, make builds a fresh panel for each
    // test, closeBounds is the Close button's exact layout at 1280 by 900, and insideBox is a
    // point in the panel's box that must not close it.
    struct OverlayCase
    {
        const char* name;
        std::function<std::unique_ptr<OverlayPanel>()> make;
        juce::Rectangle<int> closeBounds;
        juce::Point<float> insideBox;
    };

    // These bounds and points hold only for the 1280 by 900 size the tests set, so a change to
    // either panel's layout means updating the numbers here.
    const OverlayCase overlayCases[] {
        { "about", [] { return std::make_unique<AboutPanel>(); }, { 930, 680, 74, 26 }, { 262.0f, 182.0f } },
        { "help", [] { return std::make_unique<HelpPanel>(); }, { 972, 732, 78, 26 }, { 212.0f, 132.0f } },
    };

    class OverlayPanelsTest : public ::testing::TestWithParam<OverlayCase>
    {
    protected:
        // Sizes the case's panel to the editor's full area and makes onClose bump the caller's
        // counter. The lambda captures closes by reference, so the counter must outlive the panel.
        // Each test keeps this by declaring the counter first, so the panel is destroyed before
        // it.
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

    // A click inside the box must leave the count at 0, while a click at the panel's corner,
    // outside the box, closes it once.
    clickAt (*panel, GetParam().insideBox);
    EXPECT_EQ (closes, 0);
    clickAt (*panel, { 0.0f, 0.0f });
    EXPECT_EQ (closes, 1);
    // triggerClick delivers the click through the message queue, so drainMessages must run before
    // the count is read.
    close->triggerClick();
    drainMessages();
    EXPECT_EQ (closes, 2);
}

// Escape closes the overlay, also when the guide inside it has the focus; other keys do not.
TEST_P (OverlayPanelsTest, EscapeClosesOtherKeysDoNot)
{
    int closes = 0;
    auto panel = makePanel (closes);
    // keyPressed returns false for a key the panel does not take, so the key can pass on to
    // parents; Escape returns true and fires onClose.
    EXPECT_FALSE (panel->keyPressed (juce::KeyPress ('x', {}, 'x')));
    EXPECT_EQ (closes, 0);
    EXPECT_TRUE (panel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (closes, 1);

    // A field with the focus leaves Escape to the overlay around it.
    for (auto* field : findAll<juce::TextEditor> (*panel))
        EXPECT_FALSE (field->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
}

// With no onClose set, clicking outside the box and pressing Close must both leave the panel
// visible: hiding is left wholly to the owner's callback.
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

// Runs the three TEST_P tests once for each overlayCases entry; the name lambda turns each case
// into the suffix about or help.
INSTANTIATE_TEST_SUITE_P (Overlays, OverlayPanelsTest, ::testing::ValuesIn (overlayCases),
                          [] (const auto& param) { return std::string (param.param.name); });

// The guide is a read-only TextEditor at fixed bounds. Selecting text must work, while typed
// characters and Backspace must leave the text exactly as HelpPanel::guideText.
TEST (HelpPanel, GuideScrollsAndSelectsButCannotBeEdited)
{
    HelpPanel panel;
    panel.setBounds (0, 0, 1280, 900);
    auto* guide = findOnly<juce::TextEditor> (panel);
    ASSERT_NE (guide, nullptr);
    EXPECT_EQ (guide->getBounds(), juce::Rectangle<int> (234, 200, 812, 502));
    EXPECT_TRUE (guide->isReadOnly());
    EXPECT_EQ (guide->getText(), juce::String (HelpPanel::guideText));

    // Region 0 to 11 must read QUICK START, so the guide has to open with that heading.
    guide->setHighlightedRegion ({ 0, 11 });
    EXPECT_EQ (guide->getHighlightedText(), "QUICK START");
    guide->keyPressed (juce::KeyPress ('x', {}, 'x'));
    guide->keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
    EXPECT_EQ (guide->getText(), juce::String (HelpPanel::guideText));
}

// Every line must be at most 80 characters and pure ASCII, and the thirteen headings must each
// begin some line, in this order.
TEST (HelpPanel, GuideIsPlainTextInItsSectionsWithinEightyColumns)
{
    const auto lines = juce::StringArray::fromLines (HelpPanel::guideText);
    for (const auto& line : lines)
    {
        EXPECT_LE (line.length(), 80) << line;
        // Casting each character to int and requiring a value below 128 rejects any character
        // outside ASCII.
        for (auto c : line)
            EXPECT_LT ((int) c, 128) << line;
    }
    int last = -1;
    for (const auto* heading : { "QUICK START", "PRESET BAR (top)", "MODES", "THE SYNTH PANEL (left to right)",
                                 "ADVANCED controls", "MOD - the Modulation Constellation", "EFFECTS ROW", "MASTER",
                                 "PERFORMANCE STRIP", "SAMPLER MODE", "DRUM MODE", "TIPS", "SUPPORT" })
    {
        // index is the first line that starts with the heading, or -1 when none does. Requiring it
        // to exceed the previous heading's index both demands the heading's presence and fixes the
        // order. Only the first match counts, so a heading text that also begins an earlier line
        // would be found there.
        int index = -1;
        for (int i = 0; i < lines.size() && index < 0; ++i)
            if (lines[i].startsWith (heading))
                index = i;
        EXPECT_GT (index, last) << heading;
        last = index;
    }
}

// The guide names controls by what they read on screen: each name it uses is one a musician finds
// on some page of the instrument (a caption, a button, a switch, a choice or a painted title).
TEST (HelpPanel, EveryControlTheGuideNamesIsOnTheInstrument)
{
    // Collects every text the editor shows for both DELAY_SYNC values and all three modes: label
    // texts, button texts, every combo item and SectionPainter's painted titles. Duplicates are
    // harmless because the list is only searched.
    AmbrelProcessor processor;
    AmbrelEditor editor (processor);
    juce::StringArray onScreen;
    for (const float sync : { 0.0f, 1.0f })
        for (const int mode : { 0, 1, 2 })
        {
            testing_support::setRawParameter (processor.parameters, "DELAY_SYNC", sync);
            testing_support::setRawParameter (processor.parameters, "MODE", (float) mode);
            for (auto* label : findAll<juce::Label> (editor))
                onScreen.add (label->getText());
            for (auto* button : findAll<juce::Button> (editor))
                onScreen.add (button->getButtonText());
            for (auto* combo : findAll<juce::ComboBox> (editor))
                for (int i = 0; i < combo->getNumItems(); ++i)
                    onScreen.add (combo->getItemText (i));
            // paintedTexts takes the mode plus one, so modes 0 to 2 ask for 1 to 3.
            for (const auto& text : SectionPainter::paintedTexts (mode + 1))
                onScreen.add (text.text);
        }
    // A name counts as shown when some text equals it or begins with it followed by a space. For
    // example, GLIDE matches a text "GLIDE 120 ms" but not "GLIDER".
    const auto shows = [&onScreen] (const juce::String& name) {
        for (const auto& text : onScreen)
            if (text == name || text.startsWith (name + " "))
                return true;
        return false;
    };

    const juce::String guide (HelpPanel::guideText);
    for (const auto* name : { "Synth", "Sampler", "Drum", "<", ">", "Save", "Edit", "Del", "Manage", "Generate",
                              "About", "Help", "Mono", "PITCH", "FINE", "MIX", "DETUNE", "SUB", "NOISE", "CUTOFF",
                              "RESO", "DRIVE", "KEY TRK", "TYPE", "AMP ENV", "FILTER ENV", "AMOUNT", "LFO", "RATE",
                              "DEPTH", "WAVE", "DEST", "PERFORMANCE", "VIB R", "VIB D", "GLIDE", "PORTA", "VEL DEPTH",
                              "VEL>FLT", "MACROS", "GLOBAL", "UNISON", "SPREAD", "PITCH ENV", "P.ENV", "P.DEC", "FM",
                              "SYNC", "OCT", "PWM", "WT", "ENGINE", "REVERB", "SHIMMER", "ADV TONE", "BODY", "DISP",
                              "T RND", "PICK & NOISE", "DRAWBARS", "LFO 2", "FILTER", "Ladder", "Clean", "LESLIE",
                              "QUICK FX", "SIZE", "DELAY", "TIME", "FDBK", "Sync", "BEATS", "GATE", "On", "MASTER",
                              "VOLUME", "COMP", "WIDTH", "TUNE", "EQ LO", "EQ HI", "BRIGHT", "MOTION", "SPACE",
                              "PRESENCE", "Arp", "Up/Down", "As Played", "Strum", "Alt", "Tremolo", "Match Sample",
                              "Import Folder", "Import Library", "Load Sample", "Load SFZ", "Get Sounds", "Clear All",
                              "Remove", "Import Kit", "MOD" })
    {
        // Each name must occur somewhere in the guide, as a plain substring, and must also be
        // shown by the editor. A renamed control fails one of the two checks, and the name is
        // printed.
        EXPECT_TRUE (guide.contains (name)) << name;
        EXPECT_TRUE (shows (name)) << name;
    }
}

// The guide's columns line up: every character takes the same width.
TEST (HelpPanel, GuideIsSetInAMonospacedFont)
{
    HelpPanel panel;
    panel.setBounds (0, 0, 1280, 900);
    const auto font = findOnly<juce::TextEditor> (panel)->getFont();
    // Ten narrow letters and ten wide letters can only have equal widths in a fixed-pitch font.
    // The snapshot is written for inspection, and the write must succeed.
    EXPECT_FLOAT_EQ (font.getStringWidthFloat ("iiiiiiiiii"), font.getStringWidthFloat ("MMMMMMMMMM"));
    EXPECT_TRUE (writeSnapshot (snapshot (panel), "help-guide.png"));
}

// The splash counts the oscillator's waveforms as the OSC 1 choice offers them.
TEST (AboutPanel, CountsTheWaveformsTheOscillatorsOffer)
{
    AmbrelProcessor processor;
    // For a choice parameter, getNumSteps gives the number of choices. The first feature's
    // bullets, joined with "|", must contain that number followed by " wave types", e.g. "5 wave
    // types" for five choices.
    const auto waveforms = processor.parameters.getParameter ("OSC_WAVEFORM")->getNumSteps();
    EXPECT_TRUE (AboutPanel::features()[0].bullets.joinIntoString ("|").contains (juce::String (waveforms) + " wave types"));
}

TEST (AboutPanel, ShowsTheProductNameInTheTitleArea)
{
    EXPECT_STREQ (AboutPanel::productTitle, "AMBREL");

    AboutPanel panel;
    panel.setBounds (0, 0, 1280, 900);
    // Includes child components at scale 1, so the image's pixel coordinates match the panel's own
    // coordinates.
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);

    // The title, gold on the box's dark gradient, left in the box; outside the box only the dimmed editor.
    int titlePixels = 0;
    // Counts pixels with a red channel above 180 in the 166 by 44 title area. Gold has a high red
    // channel and the dark gradient does not, so more than 300 such pixels means the title's
    // glyphs are drawn there.
    for (int y = 206; y < 250; ++y)
        for (int x = 294; x < 460; ++x)
            titlePixels += image.getPixelAt (x, y).getRed() > 180 ? 1 : 0;
    EXPECT_GT (titlePixels, 300);
    // Point (100, 100) lies outside the box, where only the dimmed backdrop shows, so its
    // brightness must stay below 0.05.
    EXPECT_LT (image.getPixelAt (100, 100).getBrightness(), 0.05f);

}

namespace
{
    // Pumps until the condition holds (focus comes back from the X server), for a bounded number of rounds:
    // 20 s, since a loaded machine running the suite in parallel can keep the server's answer back for seconds.
    bool pumpUntil (const std::function<bool()>& condition)
    {
        for (int round = 0; round < 1000 && ! condition(); ++round)
            pumpMessagesFor (20);
        // Returns the condition's last value, so a condition that turns true on the final round
        // still counts as met.
        return condition();
    }
}

// The overlay takes the keyboard focus of its window, which holds the X server's focus: this test needs
// its display to itself, so it runs on one of its own.
TEST (EditorOverlays, OpenOnTopWithFocusAndCloseAgain)
{
    AmbrelProcessor processor;
    AmbrelEditor editor (processor);
    // addToDesktop gives the editor a native window, through which keyboard focus can actually
    // arrive.
    editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor.setVisible (true);

    for (const auto* buttonText : { "About", "Help" })
    {
        findButton (editor, buttonText)->triggerClick();
        // The first visible OverlayPanel among the editor's descendants, or nullptr. It is looked
        // up afresh on each call because the overlay may only appear once messages have run.
        const auto visibleOverlay = [&]() -> OverlayPanel* {
            for (auto* overlay : findAll<OverlayPanel> (editor))
                if (overlay->isVisible())
                    return overlay;
            return nullptr;
        };
        // Waits for both visibility and focus; hasKeyboardFocus(true) also counts focus held by a
        // child of the overlay, such as the guide.
        ASSERT_TRUE (pumpUntil ([&] { return visibleOverlay() != nullptr && visibleOverlay()->hasKeyboardFocus (true); }))
            << buttonText;
        auto* shown = visibleOverlay();
        // The overlay must be the editor's last child, which is painted on top of the others, and
        // must cover the editor's whole area.
        EXPECT_EQ (editor.getChildren().getLast(), shown);
        EXPECT_EQ (shown->getBounds(), editor.getLocalBounds());

        findButton (*shown, "Close")->triggerClick();
        // The Close click arrives asynchronously, so the test waits for the hide instead of
        // checking at once. The next pass of the loop then opens the other overlay from a closed
        // state.
        EXPECT_TRUE (pumpUntil ([&] { return ! shown->isVisible(); })) << buttonText;
    }
}
