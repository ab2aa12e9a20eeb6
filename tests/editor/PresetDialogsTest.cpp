/*
 * Drives the editor's preset dialogs through JUCE's message loop and checks what they leave in a
 * fresh preset folder. A fixture owns a fresh data home, a processor and an editor. Its helpers
 * click an editor button, drain messages until a modal alert shows, and close that alert with a
 * chosen result, so each test runs button, dialog, completion, preset manager, files. The pure
 * functions of PresetDialogs (count parsing, slider mapping, question texts, group selection) are
 * tested without any window. Disk failures are simulated by replacing the platform write call with
 * one that fails with ENOSPC, and each such test restores it by passing an empty callable.
 */
#include "editor/AmbrelEditor.h"
#include "editor/EditorProbe.h"
#include "editor/GeneratorProgress.h"
#include "editor/PresetDialogs.h"
#include "engine/common/EngineTypes.h"
#include "engine/processor/AmbrelProcessor.h"
#include "platform/WholeFileWrite.h"
#include "presets/PresetFile.h"
#include "presets/PresetFolder.h"
#include "presets/PresetManager.h"
#include "support/MessagePump.h"
#include "support/Parameters.h"
#include "support/PresetFolders.h"
#include "support/ScreenGrab.h"
#include "support/Snapshot.h"

#include <gtest/gtest.h>

using namespace editor_probe;

namespace
{
    // Lets the posted clicks and modal completions run.
    void settle()
    {
        // One drain suits completions that post nothing further; a running generator keeps posting
        // slices, so those tests wait with settleUntil instead.
        drainMessages();
    }

    // Pumps until the condition holds, for at most the given number of rounds.
    bool settleUntil (const std::function<bool()>& condition, int rounds = 500)
    {
        // The condition is checked before each 20 ms pump, so the default of 500 rounds waits
        // about ten seconds and 3000 rounds about a minute. The return evaluates it once more, so
        // a condition met during the last pump still counts.
        for (int i = 0; i < rounds && ! condition(); ++i)
            pumpMessagesFor (20);
        return condition();
    }

    // Alert windows with a title bar: a window without one asks the X server for window-manager
    // hints that a bare Xvfb never created.
    struct TitledAlertsLookAndFeel : juce::LookAndFeel_V4
    {
        // These flags replace the base flags for every alert box made while this look and feel is
        // the default.
        int getAlertBoxWindowFlags() override
        {
            return juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowAppearsOnTaskbar;
        }
    };

    class PresetDialogsTest : public ::testing::Test
    {
    protected:
        // The default is switched in the constructor body, which runs after every member, the
        // editor included, is built; only windows opened later pick it up.
        PresetDialogsTest() { juce::LookAndFeel::setDefaultLookAndFeel (&titledAlerts); }
        ~PresetDialogsTest() override
        {
            // Modals are closed first so that no alert completion runs against an editor that is
            // already gone.
            closeEveryModal();
            editor.reset();
            // Members are destroyed after this body, and titledAlerts is among them, so the
            // default is cleared here while the object it points at still exists.
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        }

        TitledAlertsLookAndFeel titledAlerts;

        // MODE is set to the enum's numeric value before saving so the preset records that engine
        // mode. An ASSERT in a void helper returns only from the helper, so the calling test goes
        // on after a failed save.
        void saveAs (const juce::String& name, EngineMode mode = EngineMode::Synth)
        {
            testing_support::setRawParameter (processor.parameters, "MODE", (float) mode);
            ASSERT_TRUE (processor.presetManager.savePreset (name));
        }

        // The button is found by its visible text, so renaming a button breaks every test that
        // opens its dialog this way.
        juce::AlertWindow& openDialog (const juce::String& buttonText)
        {
            findButton (*editor, buttonText)->triggerClick();
            settle();
            auto* window = modalAlert();
            EXPECT_NE (window, nullptr) << buttonText;
            return *window;
        }

        // Expects the confirmation box of that title and presses its first button.
        void accept (const juce::String& title)
        {
            settle();
            auto* box = modalAlert();
            ASSERT_NE (box, nullptr) << title;
            EXPECT_EQ (box->getName(), title);
            // Across these tests a result of 1 confirms and 0 dismisses, as finish is called with
            // both.
            box->exitModalState (1);
            settle();
        }

        void finish (juce::AlertWindow& window, int result)
        {
            window.exitModalState (result);
            settle();
        }

        juce::StringArray names() const { return processor.presetManager.getPresetNames(); }

        // Compared byte for byte to show that a file was left untouched.
        juce::MemoryBlock bytesOf (const juce::File& file) const
        {
            juce::MemoryBlock bytes;
            file.loadFileAsData (bytes);
            return bytes;
        }

        // Builds the path from the name and the folder's extension whether or not the file exists.
        juce::File presetFile (const juce::String& name) const
        {
            return home.presetsFolder().getChildFile (name + PresetFolder::extension);
        }

        // Sent through the window's peer so the key takes the window's own key path, as a real
        // press would; the window must be on the desktop for getPeer to return one.
        void pressKey (juce::Component& window, int keyCode)
        {
            window.getPeer()->handleKeyPress (juce::KeyPress (keyCode));
            settle();
        }

        // Declared before the processor so the fresh data home exists when the processor is built.
        // The editor is held by pointer so tests can destroy or rebuild it.
        testing_support::FreshDataHome home;
        AmbrelProcessor processor;
        std::unique_ptr<AmbrelEditor> editor = std::make_unique<AmbrelEditor> (processor);
    };

    // Every preset file in the folder is whole: it parses as XML.
    void expectEveryPresetFileReadable (const juce::File& folder)
    {
        // Only the top level of the folder and only .xml files are checked; a file that fails to
        // parse is reported by name.
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.xml"))
            EXPECT_NE (PresetFile::read (file), nullptr) << file.getFileName();
    }
}

// The cases pin clamping to 1..1000: leading digits are read ("12ab" gives 12), while text without
// digits and the empty string give 1. Values beyond the 32-bit range still clamp instead of
// wrapping, and a leading space, leading zeros or a plus sign are accepted.
TEST (PresetDialogsParsing, CountTextGivesOneToOneThousand)
{
    const std::pair<const char*, int> cases[] { { "0", 1 }, { "-5", 1 }, { "2500", 1000 }, { "12ab", 12 },
                                                { "abc", 1 }, { "", 1 }, { "200", 200 }, { "1000", 1000 },
                                                { "3000000000", 1000 }, { "4294967297", 1000 }, { "-3000000000", 1 },
                                                { "99999999999999999999999", 1000 }, { " 0007", 7 }, { "+12", 12 } };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (PresetDialogs::parseCount (text), expected) << text;
}

// A count above the limit is made at the limit, and the run's window says so.
TEST (PresetDialogsParsing, ACountAboveTheLimitIsToldApart)
{
    const std::pair<const char*, bool> cases[] { { "1000", false }, { "1001", true }, { "3000", true }, { "0", false },
                                                 { "-3000", false }, { "99999999999999999999999", true }, { "abc", false } };
    // True only when the text asks for more than 1000. Negative and non-numeric texts are false
    // even though they are clamped to 1, so only a cut-down count is reported.
    for (const auto& [text, above] : cases)
        EXPECT_EQ (PresetDialogs::asksAboveMaxCount (text), above) << text;
}

TEST (PresetDialogsParsing, ThreeChoiceCombosMapToSliderValues)
{
    // Indices 0, 1 and 2 give 0.15, 0.5 and 0.85. Indices outside that range take the value of the
    // nearest end, so -1 gives 0.15 and 3 gives 0.85.
    const std::pair<int, float> cases[] { { -1, 0.15f }, { 0, 0.15f }, { 1, 0.5f }, { 2, 0.85f }, { 3, 0.85f } };
    for (const auto& [index, expected] : cases)
        EXPECT_FLOAT_EQ (PresetDialogs::sliderValue (index), expected) << index;
}

TEST (PresetDialogsParsing, ReplaceQuestionNamesTheKindTheCountAndWhereTheyGo)
{
    // The path is used only as text; each question must show it on a line of its own.
    const juce::File replaced ("/data/Ambrel/Presets/Replaced");
    // The kit that a run of all types made beside its presets is counted apart from them.
    const struct
    {
        const char* type;
        int count, ownKits;
        const char* expected;
    } cases[] {
        { "Drum", 4, 0, "move your 4 previously generated DRUM kits out" },
        { "Drum", 1, 0, "move your 1 previously generated DRUM kit out" },
        { "Lead", 200, 0, "move your 200 previously generated synth presets out" },
        { "drum", 0, 0, "move your 0 previously generated synth presets out" },
        { "All", 201, 1, "move your 200 previously generated synth presets and 1 generated kit out" },
        { "All", 1003, 2, "move your 1,001 previously generated synth presets and 2 generated kits out" },
        { "All", 1, 1, "move your 0 previously generated synth presets and 1 generated kit out" },
    };
    // The count includes the kits, and the kits are subtracted from it: "All" with 201 and 1 kit
    // reads 200 presets and 1 kit, and 1003 with 2 reads 1,001 with a thousands separator. Only
    // "Drum" spelled exactly so speaks of kits, so "drum" reads as synth presets. A count of 1
    // takes the singular form.
    for (const auto& c : cases)
    {
        const auto question = PresetDialogs::replaceQuestion (c.type, c.count, c.ownKits, replaced);
        EXPECT_TRUE (question.contains (c.expected)) << question;
        EXPECT_TRUE (question.contains ("\n/data/Ambrel/Presets/Replaced\n")) << question;
        // The question must never speak of deleting, since the run moves the earlier presets into
        // the folder it names.
        EXPECT_FALSE (question.contains ("delete")) << question;
    }
}

TEST_F (PresetDialogsTest, GeneratorDialogDefaultsAndFieldsBecomeOptions)
{
    auto& window = openDialog ("Generate");
    const auto defaults = PresetDialogs::readGeneratorOptions (window);
    EXPECT_EQ (defaults.count, 200);
    EXPECT_EQ (defaults.type, "All");
    EXPECT_EQ (defaults.genre, "Rock");
    EXPECT_FALSE (defaults.addToExisting);
    for (auto value : { defaults.brightness, defaults.detune, defaults.width, defaults.space, defaults.movement,
                        defaults.character, defaults.punch })
        EXPECT_FLOAT_EQ (value, 0.5f);

    // Each change traces to one option: "2500" clamps to 1000, focus index 16 reads as type "Drum"
    // and genre index 4 as "Jazz". The three-choice combos map index 0 to 0.15 and index 2 to
    // 0.85, and mode index 1 turns on addToExisting. The vibe text is kept as typed, leading space
    // included, and untouched sliders stay at 0.5.
    window.getTextEditor ("count")->setText ("2500");
    window.getTextEditor ("vibe")->setText (" dark metallic");
    window.getComboBoxComponent ("focus")->setSelectedItemIndex (16);
    window.getComboBoxComponent ("genre")->setSelectedItemIndex (4);
    window.getComboBoxComponent ("bright")->setSelectedItemIndex (0);
    window.getComboBoxComponent ("punch")->setSelectedItemIndex (2);
    window.getComboBoxComponent ("mode")->setSelectedItemIndex (1);
    const auto options = PresetDialogs::readGeneratorOptions (window);
    EXPECT_EQ (options.count, 1000);
    EXPECT_EQ (options.type, "Drum");
    EXPECT_EQ (options.genre, "Jazz");
    EXPECT_EQ (options.vibeWords, " dark metallic");
    EXPECT_FLOAT_EQ (options.brightness, 0.15f);
    EXPECT_FLOAT_EQ (options.punch, 0.85f);
    EXPECT_FLOAT_EQ (options.detune, 0.5f);
    EXPECT_TRUE (options.addToExisting);

    // Dismissing with 0 must generate nothing.
    finish (window, 0);
    EXPECT_TRUE (names().isEmpty());
}

// All twelve fields and both buttons show, none on another, in the instrument's look.
TEST_F (PresetDialogsTest, GeneratorDialogShowsEveryFieldAndItsButtonsApart)
{
    auto& window = openDialog ("Generate");
    // The dialog carries the instrument's own look and feel even though the fixture has made
    // TitledAlertsLookAndFeel the default.
    EXPECT_NE (dynamic_cast<AmbrelLookAndFeel*> (&window.getLookAndFeel()), nullptr);
    EXPECT_EQ (window.findColour (juce::AlertWindow::backgroundColourId), juce::Colour (0xff1a1410));

    // Each field with the label the window writes above it.
    std::vector<juce::Rectangle<int>> fields;
    std::vector<juce::Rectangle<int>> buttons;
    // Each field's rectangle is extended 18 pixels upward to take in its label. The counts of 12
    // and 2 below fail as soon as a field or button is added or lost.
    for (auto* child : window.getChildren())
    {
        if (dynamic_cast<juce::TextButton*> (child) != nullptr)
            buttons.push_back (child->getBounds());
        else if (dynamic_cast<juce::TextEditor*> (child) != nullptr || dynamic_cast<juce::ComboBox*> (child) != nullptr)
            fields.push_back (child->getBounds().withTop (child->getY() - 18));
    }
    ASSERT_EQ (fields.size(), 12u);
    ASSERT_EQ (buttons.size(), 2u);

    std::vector<juce::Rectangle<int>> all (fields);
    all.insert (all.end(), buttons.begin(), buttons.end());
    for (size_t i = 0; i < all.size(); ++i)
    {
        EXPECT_TRUE (window.getLocalBounds().contains (all[i])) << all[i].toString();
        for (size_t j = i + 1; j < all.size(); ++j)
            EXPECT_FALSE (all[i].intersects (all[j])) << all[i].toString() << " and " << all[j].toString();
    }
    // The picture is written for a person to inspect; the check is only that writing it succeeded.
    EXPECT_TRUE (writeSnapshot (snapshot (window), "generator-dialog.png"));
    finish (window, 0);
}

TEST (PresetDialogsParsing, GroupDeletionTakesTheGroupsPresetsOrTheLonePreset)
{
    // The cases show the group is the text before the first " - ", matched with case: "Pads - C",
    // "pad - d" and "Lead - Pad - E" (group "Lead") all stay out of "Pad". A name without that
    // separator is its own group, and so is a name that begins with it, instead of taking an empty
    // group.
    const juce::StringArray names { "Pad - A", "Pad - B", "Pads - C", "Loner", "pad - d", "Lead - Pad - E" };
    const auto grouped = PresetDialogs::groupVictims (names, "Pad - B");
    EXPECT_EQ (grouped.group, "Pad");
    EXPECT_EQ (grouped.victims, juce::StringArray ("Pad - A", "Pad - B"));
    const auto lone = PresetDialogs::groupVictims (names, "Loner");
    EXPECT_EQ (lone.group, "Loner");
    EXPECT_EQ (lone.victims, juce::StringArray ("Loner"));
    const auto leading = PresetDialogs::groupVictims (names, " - Odd");
    EXPECT_EQ (leading.group, " - Odd");
    EXPECT_EQ (leading.victims, juce::StringArray (" - Odd"));
}

TEST_F (PresetDialogsTest, AddToExistingGeneratesAtOnceWithoutAQuestion)
{
    // "12ab" gives 12 and focus index 1 names them "Lead - ...". Mode index 1 adds to the folder,
    // so no replace question appears and the user's preset stays, 12 plus 1 making 13.
    saveAs ("Mine - Keep");
    auto& window = openDialog ("Generate");
    window.getTextEditor ("count")->setText ("12ab");
    window.getComboBoxComponent ("focus")->setSelectedItemIndex (1);
    window.getComboBoxComponent ("mode")->setSelectedItemIndex (1);
    finish (window, 1);

    ASSERT_TRUE (settleUntil ([this] { return names().size() == 13 && modalAlert() == nullptr; }));
    EXPECT_TRUE (names().contains ("Mine - Keep"));
    for (const auto& name : names())
        EXPECT_TRUE (name == "Mine - Keep" || name.startsWith ("Lead - ")) << name;
}

// A run that met a full disk says, once its window has closed, how many presets it could not write and why.
TEST_F (PresetDialogsTest, ARunThatCouldNotWriteSaysHowManyAndWhy)
{
    // Every write now fails with ENOSPC, so all three presets of the run fail.
    Platform::setWriteCallForTests ([] (int, const void*, size_t) -> ssize_t { errno = ENOSPC; return -1; });
    auto& window = openDialog ("Generate");
    window.getTextEditor ("count")->setText ("3");
    window.getComboBoxComponent ("focus")->setSelectedItemIndex (1);
    window.getComboBoxComponent ("mode")->setSelectedItemIndex (1);
    finish (window, 1);

    // Waits for the closing message rather than the progress window; the replaced write call is
    // restored only once the run has ended.
    ASSERT_TRUE (settleUntil ([] { return modalAlert() != nullptr && modalAlert()->getDescription().contains ("could not"); }));
    Platform::setWriteCallForTests ({});
    EXPECT_EQ (modalAlert()->getName(), "Generate Synth Presets");
    EXPECT_TRUE (modalAlert()->getDescription().endsWith ("3 of 3 presets could not be written: the disk is full"))
        << modalAlert()->getDescription();
    EXPECT_NE (testing_support::saveSnapshot (modalAlert()->createComponentSnapshot (modalAlert()->getLocalBounds()),
                                              "generator-not-written.png"), juce::File());
    finish (*modalAlert(), 0);
    // Presets that could not be written are not listed.
    EXPECT_TRUE (names().isEmpty());
}

TEST_F (PresetDialogsTest, ReplaceAsksWithTheCountAndMovesTheEarlierGeneratedPresetsAside)
{
    // The earlier pads are made by the manager itself, so they count as generated; the user's own
    // preset is saved afterwards and must survive the run.
    GeneratorOptions earlier;
    earlier.count = 2;
    earlier.type = "Pad";
    processor.presetManager.generatePresets (earlier);
    saveAs ("Mine - Keep");

    auto& window = openDialog ("Generate");
    window.getTextEditor ("count")->setText ("1");
    window.getComboBoxComponent ("focus")->setSelectedItemIndex (1);
    // No add-to-existing mode is chosen, so confirming asks the replace question before anything
    // runs.
    finish (window, 1);

    auto* question = modalAlert();
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->getName(), "Replace presets?");
    // The question's count (its text is checked above) is that of the presets the run moves.
    GeneratorOptions leads;
    leads.type = "Lead";
    // The two earlier pads are counted and the user's preset is not, since the run moves only
    // generated presets.
    EXPECT_EQ (processor.presetManager.countPresetsReplacedBy (leads), 2);
    EXPECT_NE (testing_support::saveSnapshot (question->createComponentSnapshot (question->getLocalBounds()),
                                              "replace-question.png"), juce::File());
    question->exitModalState (1);

    // The run posts its work, so this waits for the result instead of draining once. Afterwards
    // the new lead and the user's preset are listed, and the two pads sit in the Replaced folder.
    ASSERT_TRUE (settleUntil ([this] { return names().size() == 2 && modalAlert() == nullptr; }));
    EXPECT_EQ (names(), juce::StringArray ("Lead - Aurora 01", "Mine - Keep"));
    EXPECT_EQ (PresetFolder (processor.presetManager.getReplacedFolder()).names(),
               juce::StringArray ("Pad - Aurora 01", "Pad - Neon 02"));
}

TEST_F (PresetDialogsTest, ReplaceAsksFirstAndCancellingChangesNothing)
{
    auto& window = openDialog ("Generate");
    window.getTextEditor ("count")->setText ("3");
    // Index 16 is the drum focus seen in the defaults test; dismissing the question must leave the
    // folder empty.
    window.getComboBoxComponent ("focus")->setSelectedItemIndex (16);
    finish (window, 1);

    auto* question = modalAlert();
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->getName(), "Replace presets?");
    question->exitModalState (0);
    settle();
    EXPECT_TRUE (names().isEmpty());
}

TEST_F (PresetDialogsTest, CancellingARunLeavesOnlyWholePresetsAndClosingTheEditorMidRunIsSafe)
{
    // First the progress window is dismissed, then the editor itself is destroyed mid-run. The
    // count before each pass keeps the first pass's presets out of the second.
    for (const bool closeEditor : { false, true })
    {
        const auto before = names().size();
        auto& window = openDialog ("Generate");
        window.getTextEditor ("count")->setText ("1000");
        window.getComboBoxComponent ("mode")->setSelectedItemIndex (1);
        // The run keeps posting its slices, so this waits for conditions instead of draining the queue.
        window.exitModalState (1);
        ASSERT_TRUE (settleUntil ([] { return modalAlert() != nullptr && modalAlert()->getName() == "Generating presets"; }));
        auto* progress = modalAlert();
        // Waits until the run has written at least one preset so that it is stopped part way.
        ASSERT_TRUE (settleUntil ([this, before] { return names().size() > before; }));

        if (closeEditor)
            editor.reset();
        else
            progress->exitModalState (0);
        // After a short pump the run must have stopped between 1 and 999 presets. A further 100 ms
        // must add none, and every file must parse, so a stop never leaves half a file.
        pumpMessagesFor (50);

        const auto made = names().size() - before;
        EXPECT_GT (made, 0);
        EXPECT_LT (made, 1000);
        pumpMessagesFor (100);
        EXPECT_EQ (names().size() - before, made);
        expectEveryPresetFileReadable (home.presetsFolder());
    }
}

namespace
{
    // The program's window around the editor: its close button quits, which destroys the window.
    class ProgramWindow : public juce::DocumentWindow
    {
    public:
        // Counts presses instead of closing, so the test destroys the window itself in a known
        // order.
        ProgramWindow() : juce::DocumentWindow ("Ambrel", juce::Colours::black, juce::DocumentWindow::closeButton) {}
        void closeButtonPressed() override { ++closeClicks; }
        int closeClicks = 0;
    };

    struct LogLines : juce::Logger
    {
        // Keeps every logged line so the stopped run's message can be looked up.
        void logMessage (const juce::String& message) override { lines.add (message); }
        juce::StringArray lines;
    };

    // A press and release of the left button through the window's own mouse path, where dialogs block.
    void clickThroughThePeer (juce::Component& target)
    {
        // The target's centre is converted into the coordinates of the peer's top-level component.
        // A press with the left button and then a release with no buttons go through the peer,
        // where modal blocking applies, unlike triggerClick.
        auto* peer = target.getPeer();
        const auto position = peer->getComponent().getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat();
        for (const int modifiers : { (int) juce::ModifierKeys::leftButtonModifier, 0 })
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, juce::ModifierKeys (modifiers),
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    juce::Time::currentTimeMillis());
    }
}

// The close button of the window the editor sits in is heard while a run goes on, where the editor's
// own buttons are not; the run then ends with the window after the preset it was writing, and the log
// says how many it wrote.
TEST_F (PresetDialogsTest, TheWindowsCloseButtonIsHeardDuringARunWhichEndsWithTheWindow)
{
    // The logger is installed before the run and removed only after the window and editor are
    // gone, while the run's closing log line is written.
    LogLines log;
    juce::Logger::setCurrentLogger (&log);
    auto window = std::make_unique<ProgramWindow>();
    // The window does not own the editor, so the content is cleared before the editor is destroyed
    // and the window never holds a destroyed component.
    window->setContentNonOwned (editor.get(), true);
    window->addToDesktop();
    window->setVisible (true);
    ASSERT_NE (window->getPeer(), nullptr);

    auto& dialog = openDialog ("Generate");
    dialog.getTextEditor ("count")->setText ("1000");
    dialog.getComboBoxComponent ("mode")->setSelectedItemIndex (1);
    dialog.exitModalState (1);
    ASSERT_TRUE (settleUntil ([] { return modalAlert() != nullptr && modalAlert()->getName() == "Generating presets"; }));
    ASSERT_TRUE (settleUntil ([this] { return ! names().isEmpty(); }));

    // The progress window is modal, so this click on Save must not reach the editor; the window's
    // close button, clicked next, must be heard.
    clickThroughThePeer (*findButton (*editor, "Save"));
    pumpMessagesFor (50);
    EXPECT_EQ (modalAlert()->getName(), "Generating presets") << "a click on the editor went through the run's window";
    clickThroughThePeer (*window->getCloseButton());
    EXPECT_EQ (window->closeClicks, 1);

    window->clearContentComponent();
    // Destroying the editor is what ends the run here; the count taken afterwards must match the
    // number in the log line.
    editor.reset();
    window.reset();
    juce::Logger::setCurrentLogger (nullptr);
    const auto made = names().size();
    EXPECT_GT (made, 0);
    EXPECT_LT (made, 1000);
    pumpMessagesFor (100);
    EXPECT_EQ (names().size(), made);
    expectEveryPresetFileReadable (home.presetsFolder());
    EXPECT_TRUE (log.lines.contains (GeneratorProgress::describeStoppedRun (made))) << log.lines.joinIntoString ("\n");
}

TEST_F (PresetDialogsTest, ManageMenuCountsOnlyWhatTheClearsMove)
{
    // Two user presets, Synth and Sampler, then three protected kits and one protected sampler
    // preset from a pack. The clear items count only user presets: "sample presets (1)" is Keys -
    // Mine alone, and "drum kits (0)" is disabled because every kit is protected.
    saveAs ("Synth - One");
    saveAs ("Keys - Mine", EngineMode::Sampler);
    testing_support::setRawParameter (processor.parameters, "MODE", (float) EngineMode::Drum);
    for (const auto* name : { "Kit A", "Kit B", "Kit C" })
        ASSERT_TRUE (processor.presetManager.saveProtectedPreset (name, true, "pack"));
    testing_support::setRawParameter (processor.parameters, "MODE", (float) EngineMode::Sampler);
    ASSERT_TRUE (processor.presetManager.saveProtectedPreset ("Piano - Pack", true, "pack"));

    // A bare component serves as owner, and the second callback counts list refreshes.
    juce::Component owner;
    std::atomic<bool> reset { false };
    int refreshes = 0;
    PresetDialogs dialogs (owner, processor.presetManager, reset,
                           { [] { return juce::String ("Synth - One"); }, [&refreshes] { ++refreshes; }, [] {}, [] {},
                             [] (const GeneratorOptions&) {} });

    std::map<int, std::pair<juce::String, bool>> items;
    const auto menu = dialogs.buildManageMenu();
    // Entries with id 0 are skipped so that only actionable items are kept.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().itemID != 0)
            items[it.getItem().itemID] = { it.getItem().text, it.getItem().isEnabled };

    ASSERT_EQ (items.size(), 5u);
    EXPECT_EQ (items[1].first, "Rename / move to group...");
    EXPECT_EQ (items[4], std::make_pair (juce::String ("Clear all sample presets (1)"), true));
    EXPECT_EQ (items[5], std::make_pair (juce::String ("Clear all drum kits (0)"), false));
    for (int id : { 1, 2, 3 })
        EXPECT_TRUE (items[id].second);

    // Running the disabled clear opens no dialog, moves nothing (all 6 presets remain) and asks
    // for no refresh.
    dialogs.runManageItem (5);
    settle();
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_EQ (names().size(), 6);
    EXPECT_EQ (refreshes, 0);
}

TEST_F (PresetDialogsTest, RenameWithAnEmptyGroupTakesThePresetOutOfItsGroup)
{
    saveAs ("Pad - Soft");
    saveAs ("Lead - Hard");
    processor.presetManager.loadPreset ("Pad - Soft");
    // The editor is rebuilt after loading so its Edit dialog starts from the loaded preset's group
    // and name.
    editor = std::make_unique<AmbrelEditor> (processor);

    auto& window = openDialog ("Edit");
    EXPECT_EQ (window.getTextEditorContents ("group"), "Pad");
    EXPECT_EQ (window.getTextEditorContents ("name"), "Soft");
    // A blank group and a padded name give the trimmed name alone, without any " - " prefix.
    window.getTextEditor ("group")->setText ("  ");
    window.getTextEditor ("name")->setText (" Softer ");
    finish (window, 1);

    EXPECT_TRUE (names().contains ("Softer"));
    EXPECT_FALSE (names().contains ("Pad - Soft"));
}

TEST_F (PresetDialogsTest, SaveRefusesAHostileNameInTheDialogAndSavesAPlainOne)
{
    // 101 repeats of the same character, long enough to meet the length rule.
    const auto tooLong = juce::String::repeatedString (juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")), 101);
    const struct { juce::String name; const char* why; } refused[] {
        { "../escape", "cannot be a preset name" }, { "sub/folder", "cannot be a preset name" },
        { "/absolute", "cannot be a preset name" }, { "   ", "must not be empty" }, { tooLong, "too long" },
    };
    // Each refused name reopens the Save dialog with the typed name kept and a read-only text
    // giving the reason; dismissing it then saves nothing.
    for (const auto& c : refused)
    {
        auto& window = openDialog ("Save");
        window.getTextEditor ("name")->setText (c.name);
        finish (window, 1);

        auto* again = modalAlert();
        ASSERT_NE (again, nullptr) << c.name << " " << names().joinIntoString ("|");
        EXPECT_EQ (again->getName(), "Save Preset");
        bool saysWhy = false;
        for (auto* text : findAll<juce::TextEditor> (*again))
            saysWhy = saysWhy || (text->isReadOnly() && text->getText().contains (c.why));
        EXPECT_TRUE (saysWhy) << c.name;
        EXPECT_EQ (again->getTextEditorContents ("name"), c.name);
        finish (*again, 0);
    }
    EXPECT_TRUE (names().isEmpty());
    // "../escape" would have landed beside the presets folder had it been accepted.
    EXPECT_FALSE (home.presetsFolder().getSiblingFile ("escape.xml").exists());

    auto& window = openDialog ("Save");
    // The trailing space is trimmed before saving.
    window.getTextEditor ("name")->setText ("Bass - Deep ");
    finish (window, 1);
    EXPECT_EQ (names(), juce::StringArray ("Bass - Deep"));
}

TEST_F (PresetDialogsTest, RenameRefusesAGroupThatLeadsOutOfTheFolderAsSaveDoes)
{
    saveAs ("Pad - Soft");
    editor = std::make_unique<AmbrelEditor> (processor);

    auto& window = openDialog ("Edit");
    // A group that climbs out of the folder is refused with the same reason and reopened dialog as
    // Save, and the preset keeps its name.
    window.getTextEditor ("group")->setText ("../..");
    finish (window, 1);

    auto* again = modalAlert();
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (again->getName(), "Edit Preset");
    EXPECT_EQ (again->getTextEditorContents ("group"), "../..");
    bool saysWhy = false;
    for (auto* text : findAll<juce::TextEditor> (*again))
        saysWhy = saysWhy || (text->isReadOnly() && text->getText().contains ("cannot be a preset name"));
    EXPECT_TRUE (saysWhy);
    finish (*again, 0);
    EXPECT_EQ (names(), juce::StringArray ("Pad - Soft"));
}

TEST_F (PresetDialogsTest, ClearingDrumKitsMovesThemAsideAndSaysHowManyAndWhere)
{
    saveAs ("Synth - One");
    saveAs ("Kit - Mine", EngineMode::Drum);
    saveAs ("Kit - Other", EngineMode::Drum);
    // The current preset is one of the kits, so clearing them must reset it to the init preset and
    // run the fourth callback once.
    processor.presetManager.loadPreset ("Kit - Mine");

    std::atomic<bool> reset { false };
    int kitRefreshes = 0;
    PresetDialogs dialogs (*editor, processor.presetManager, reset,
                           { [] { return juce::String ("Kit - Mine"); }, [] {}, [] {}, [&kitRefreshes] { ++kitRefreshes; },
                             [] (const GeneratorOptions&) {} });
    dialogs.confirmClearDrumKitPresets();
    accept ("Clear Drum Kits");

    EXPECT_EQ (names(), juce::StringArray ("Synth - One"));
    const auto replaced = processor.presetManager.getReplacedFolder();
    EXPECT_EQ (PresetFolder (replaced).names(), juce::StringArray ("Kit - Mine", "Kit - Other"));
    EXPECT_EQ (processor.presetManager.currentPresetName.get(), PresetManager::initPresetName);
    EXPECT_EQ (kitRefreshes, 1);
    // The question counts what it moves and names the Replaced folder on its first line.
    EXPECT_TRUE (PresetDialogs::clearQuestion (2, "drum kit presets", replaced, "Kept.")
                     .startsWith ("Move ALL 2 drum kit presets out of the list into\n" + replaced.getFullPathName()));
}

TEST_F (PresetDialogsTest, DeleteGroupOfANameWithoutSeparatorDeletesOnlyThatPreset)
{
    // "Loner" has no separator, so its group delete must spare "Loner - Other" even though that
    // preset's group is also "Loner".
    saveAs ("Loner");
    saveAs ("Loner - Other");
    processor.presetManager.loadPreset ("Loner");
    editor = std::make_unique<AmbrelEditor> (processor);

    std::atomic<bool> reset { false };
    PresetDialogs dialogs (*editor, processor.presetManager, reset,
                           { [] { return juce::String ("Loner"); }, [] {}, [] {}, [] {}, [] (const GeneratorOptions&) {} });
    dialogs.confirmDeleteGroup();
    accept ("Delete Group");
    EXPECT_EQ (names(), juce::StringArray ("Loner - Other"));
}

TEST_F (PresetDialogsTest, ClosingTheEditorWithADialogOpenIgnoresItsCompletion)
{
    auto& window = openDialog ("Save");
    window.getTextEditor ("name")->setText ("Never");
    // The safe pointer shows whether the dialog outlived the editor, so its late completion can be
    // run by hand.
    juce::Component::SafePointer<juce::AlertWindow> shown (&window);
    editor.reset();
    ASSERT_NE (shown, nullptr);
    shown->exitModalState (1);
    settle();
    // That completion must write nothing once its editor is gone.
    EXPECT_TRUE (names().isEmpty());
}

namespace
{
    // The window of this process stacked highest on the screen other than the editor: a dialog or menu.
    juce::Component* windowOverEditor (juce::Component& editor)
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* window = desktop.getComponent (i); window != &editor && window->isShowing())
                return window;
        return nullptr;
    }

    // The part of the editor's window on the screen that the window covers, in screen coordinates.
    juce::Rectangle<int> coveredArea (juce::Component& editor, juce::Component& window)
    {
        // Clipped to the displays so that parts of windows off screen are never grabbed.
        const auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
        return editor.getScreenBounds().getIntersection (window.getScreenBounds()).getIntersection (screen);
    }

    // How much of the area the screen shows differently from the editor's own rendering; -1 while a
    // window (of this test or another) lies over it, unless that is what is looked for.
    double screenDifference (juce::Component& editor, juce::Rectangle<int> area, juce::Image* grabbed = nullptr,
                             bool mayBeCovered = false)
    {
        auto* window = editor.getPeer()->getNativeHandle();
        // Coverage is checked before and after the grab, so a window that shows up during the grab
        // discards the sample.
        const auto covered = [&] { return ! mayBeCovered && testing_support::isCoveredByAnotherWindow (window, area); };
        if (covered())
            return -1.0;
        const auto screen = testing_support::grabScreen (area);
        if (covered())
            return -1.0;
        if (grabbed != nullptr)
            *grabbed = screen;

        constexpr int tolerance = 24;
        // The screen area is moved into the editor's own coordinates by subtracting its screen
        // position before it is rendered.
        const auto rendered = editor.createComponentSnapshot (area - editor.getScreenPosition(), true, 1.0f);
        return testing_support::shareOfDifferingPixels (screen, rendered.convertedToFormat (juce::Image::RGB), tolerance);
    }
}

// A display without a compositor keeps the picture of a closed window until the window beneath draws
// that area again; once a dialog, box or menu closes, the screen shows what the editor renders there.
TEST_F (PresetDialogsTest, TheScreenShowsTheEditorAgainWhereAClosedWindowWas)
{
    // The editor becomes its own desktop window at the top-left corner so the screen under each
    // closed dialog can be compared with its rendering.
    saveAs ("Pad - Soft");
    saveAs ("Pad - Warm");
    editor = std::make_unique<AmbrelEditor> (processor);
    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    editor->setVisible (true);
    ASSERT_NE (editor->getPeer(), nullptr);

    // The Manage button's text holds a non-ASCII character and is built from UTF-8; this String
    // outlives the case table, which keeps only its raw pointer.
    const juce::String manage = juce::String::fromUTF8 ("Manage \xe2\x96\xbe");
    const struct
    {
        const char* window;
        const char* button;
    } cases[] { { "the Save dialog", "Save" }, { "the Delete question", "Del" }, { "the Manage menu", manage.toRawUTF8() },
                { "the generator dialog", "Generate" } };

    // Small differences are the caret and the meter; a picture left behind differs nearly everywhere.
    constexpr double sameRendering = 0.05, otherPicture = 0.3;
    for (const auto& c : cases)
    {
        findButton (*editor, juce::String::fromUTF8 (c.button))->triggerClick();
        settle();
        auto* window = windowOverEditor (*editor);
        ASSERT_NE (window, nullptr) << c.window;
        const auto area = coveredArea (*editor, *window);
        ASSERT_FALSE (area.isEmpty()) << c.window;
        // Coverage is allowed here because the dialog itself covers the area; a difference above
        // 0.3 shows it really reached the screen.
        ASSERT_TRUE (settleUntil ([&] { return screenDifference (*editor, area, nullptr, true) > otherPicture; }, 3000))
            << c.window << " never showed on the screen";

        juce::PopupMenu::dismissAllActiveMenus();
        closeEveryModal();
        juce::Image screen;
        // A result of -1 (covered) never counts as redrawn; the wait allows 3000 rounds, about a
        // minute, for the editor to repaint.
        const auto redrawn = settleUntil ([&] {
            const auto difference = screenDifference (*editor, area, &screen);
            return difference >= 0.0 && difference < sameRendering;
        }, 3000);
        EXPECT_TRUE (redrawn) << "the screen still shows " << c.window;
        // The last grab is saved only on failure, to show what stayed on the screen.
        if (! redrawn && screen.isValid())
            testing_support::saveSnapshot (screen, "screen-after-closing.png");
    }
}

namespace
{
    // how is "Save" or "Rename", and replace chooses between pressing Replace and pressing Return.
    struct ReplaceCase
    {
        const char* how;
        bool replace;
    };

    std::string nameOf (const testing::TestParamInfo<ReplaceCase>& info)
    {
        return std::string (info.param.how) + (info.param.replace ? "AnsweredReplace" : "AnsweredByReturn");
    }

    class ReplacingAPresetTest : public PresetDialogsTest, public testing::WithParamInterface<ReplaceCase>
    {
    };
}

// Saving or renaming onto another preset asks first; Return keeps everything, and Replace keeps the
// replaced file, unchanged, in the Replaced folder.
TEST_P (ReplacingAPresetTest, AsksFirstAndKeepsTheReplacedPreset)
{
    // The pad is a favourite synth preset and the kit a drum preset. As the names left afterwards
    // show, the dialogs act on the kit, so each case tries to write the kit onto the pad's name.
    const juce::String kit ("My Kits - Kick Only"), pad ("My Sounds - Warm Pad");
    saveAs (pad);
    ASSERT_TRUE (processor.presetManager.setPresetFavourite (pad, true));
    saveAs (kit, EngineMode::Drum);
    editor = std::make_unique<AmbrelEditor> (processor);
    // Both files are read before the dialog so that a Return answer can be shown to change neither
    // byte.
    const auto padBytes = bytesOf (presetFile (pad)), kitBytes = bytesOf (presetFile (kit));
    const auto viaSave = juce::String (GetParam().how) == "Save";

    auto& dialog = openDialog (viaSave ? "Save" : "Edit");
    if (viaSave)
        dialog.getTextEditor ("name")->setText (pad);
    else
    {
        dialog.getTextEditor ("group")->setText ("My Sounds");
        dialog.getTextEditor ("name")->setText ("Warm Pad");
    }
    finish (dialog, 1);

    auto* question = modalAlert();
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->getName(), "Replace Preset");
    // The whole text is fixed, with the title repeated in front of the question.
    EXPECT_EQ (question->getDescription(), "Replace Preset. A preset named My Sounds - Warm Pad exists. Replace it?");
    EXPECT_TRUE (writeSnapshot (snapshot (*question), "replace-preset-question.png"));
    if (GetParam().replace)
        findButton (*question, "Replace")->triggerClick();
    else
        pressKey (*question, juce::KeyPress::returnKey);
    settle();
    EXPECT_EQ (modalAlert(), nullptr);

    const PresetFolder replaced (processor.presetManager.getReplacedFolder());
    if (! GetParam().replace)
    {
        EXPECT_EQ (names(), juce::StringArray (kit, pad));
        EXPECT_EQ (bytesOf (presetFile (pad)), padBytes);
        EXPECT_EQ (bytesOf (presetFile (kit)), kitBytes);
        EXPECT_TRUE (replaced.names().isEmpty());
        return;
    }

    // Save keeps the kit and writes its drum state under the pad's name, while Rename moves the
    // kit there; either way the pad now has drum mode, and its old bytes sit unchanged in
    // Replaced.
    EXPECT_EQ (names(), viaSave ? juce::StringArray (kit, pad) : juce::StringArray (pad));
    EXPECT_EQ (processor.presetManager.getPresetMode (pad), (int) EngineMode::Drum);
    // The favourite mark belongs to the name a save writes again; a rename brings the moved preset's own.
    EXPECT_EQ (processor.presetManager.isPresetFavourite (pad), viaSave);
    EXPECT_EQ (replaced.names(), juce::StringArray (pad));
    EXPECT_EQ (bytesOf (processor.presetManager.getReplacedFolder().getChildFile (pad + PresetFolder::extension)), padBytes);
}

INSTANTIATE_TEST_SUITE_P (SaveAndRename, ReplacingAPresetTest,
                          testing::Values (ReplaceCase { "Save", false }, ReplaceCase { "Save", true },
                                           ReplaceCase { "Rename", false }, ReplaceCase { "Rename", true }),
                          nameOf);

// The ordinary Save writes the current preset again without a question, and it stays a favourite.
TEST_F (PresetDialogsTest, SavingTheCurrentPresetAsksNothingAndKeepsItsFavourite)
{
    saveAs ("Pad - Mine");
    ASSERT_TRUE (processor.presetManager.setPresetFavourite ("Pad - Mine", true));
    // Changing GAIN gives the re-save something new to write, found later as "0.25" in the file.
    testing_support::setRawParameter (processor.parameters, "GAIN", 0.25f);

    auto& dialog = openDialog ("Save");
    EXPECT_EQ (dialog.getTextEditorContents ("name"), "Pad - Mine");
    finish (dialog, 1);

    EXPECT_EQ (modalAlert(), nullptr);
    EXPECT_TRUE (processor.presetManager.isPresetFavourite ("Pad - Mine"));
    EXPECT_TRUE (presetFile ("Pad - Mine").loadFileAsString().contains ("\"0.25\""));
    // No preset was replaced, so the Replaced folder is never created.
    EXPECT_FALSE (processor.presetManager.getReplacedFolder().exists());
}

// A save or favourite mark the disk did not take says so, with the reason, and leaves the file as it was.
TEST_F (PresetDialogsTest, AWriteTheDiskRefusesIsShownWithItsReason)
{
    saveAs ("Pad - Mine");
    editor = std::make_unique<AmbrelEditor> (processor);
    const auto before = bytesOf (presetFile ("Pad - Mine"));
    // From here every write fails, first for the Save dialog, then for the favourite button.
    Platform::setWriteCallForTests ([] (int, const void*, size_t) -> ssize_t { errno = ENOSPC; return -1; });

    auto& dialog = openDialog ("Save");
    finish (dialog, 1);
    auto* again = modalAlert();
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (again->getName(), "Save Preset");
    bool saysWhy = false;
    for (auto* text : findAll<juce::TextEditor> (*again))
        saysWhy = saysWhy || (text->isReadOnly() && text->getText() == "Could not save Pad - Mine: the disk is full");
    EXPECT_TRUE (saysWhy);
    finish (*again, 0);

    findButton (*editor, juce::String::fromUTF8 ("\xe2\x98\x85"))->triggerClick();
    settle();
    auto* message = modalAlert();
    ASSERT_NE (message, nullptr);
    EXPECT_TRUE (message->getDescription().contains ("Could not save Pad - Mine: the disk is full")) << message->getDescription();
    Platform::setWriteCallForTests ({});
    finish (*message, 0);

    // The failed favourite write leaves the mark off and the file as it was before either attempt.
    EXPECT_FALSE (processor.presetManager.isPresetFavourite ("Pad - Mine"));
    EXPECT_EQ (bytesOf (presetFile ("Pad - Mine")), before);
}

// Return confirms each text dialog, as its first button does.
TEST_F (PresetDialogsTest, ReturnConfirmsTheSaveEditAndGenerateDialogs)
{
    saveAs ("Pad - Soft");
    editor = std::make_unique<AmbrelEditor> (processor);

    const struct
    {
        const char* button;
        std::function<void (juce::AlertWindow&)> fill;
        juce::StringArray expected;
    } cases[] {
        { "Save", [] (juce::AlertWindow& w) { w.getTextEditor ("name")->setText ("Pad - Saved"); },
          { "Pad - Saved", "Pad - Soft" } },
        { "Edit", [] (juce::AlertWindow& w) { w.getTextEditor ("name")->setText ("Renamed"); },
          { "Pad - Renamed", "Pad - Soft" } },
        { "Generate", [] (juce::AlertWindow& w) {
              w.getTextEditor ("count")->setText ("1");
              w.getComboBoxComponent ("focus")->setSelectedItemIndex (1);
              w.getComboBoxComponent ("mode")->setSelectedItemIndex (1);
          }, { "Lead - Aurora 01", "Pad - Renamed", "Pad - Soft" } },
    };
    for (const auto& c : cases)
    {
        // Each case starts from "Pad - Saved", which exists from the first case's save onward. The
        // Edit case therefore renames it within its group to "Pad - Renamed", and the Generate
        // case adds one lead without asking.
        processor.presetManager.loadPreset ("Pad - Saved");
        auto& dialog = openDialog (c.button);
        c.fill (dialog);
        // Keyboard focus goes to a text field so that Return reaches the dialog through it, as
        // when a user types and presses Return.
        dialog.getTextEditor (juce::String (c.button) == "Generate" ? "count" : "name")->grabKeyboardFocus();
        pressKey (dialog, juce::KeyPress::returnKey);
        EXPECT_TRUE (settleUntil ([&] { return names() == c.expected && modalAlert() == nullptr; })) << c.button;
    }
}

namespace
{
    juce::StringArray sectionsOf (const juce::PopupMenu& menu)
    {
        // Section headers are collected in menu order.
        juce::StringArray sections;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().isSectionHeader)
                sections.add (it.getItem().text);
        return sections;
    }
}

// Each category shows only its sections, and the arrows step through what it shows.
TEST_F (PresetDialogsTest, TheCategoryNarrowsTheMenuAndTheArrowsStepWithinIt)
{
    saveAs ("Lead - A");
    saveAs ("Lead - B");
    saveAs ("Keys - K", EngineMode::Sampler);
    saveAs ("Kit - 1", EngineMode::Drum);
    saveAs ("Kit - 2", EngineMode::Drum);
    // The protected pack preset is saved in Sampler mode, giving the Samples category two presets.
    testing_support::setRawParameter (processor.parameters, "MODE", (float) EngineMode::Sampler);
    ASSERT_TRUE (processor.presetManager.saveProtectedPreset ("Piano - P", true, "pack"));
    processor.presetManager.loadPreset ("Lead - A");
    editor = std::make_unique<AmbrelEditor> (processor);

    juce::ComboBox* categories = nullptr;
    juce::ComboBox* presetsBox = nullptr;
    // The category combo is the one with four items starting "All", and the preset combo is the
    // one whose menu has a SYNTH section.
    for (auto* combo : findAll<juce::ComboBox> (*editor))
    {
        if (combo->getNumItems() == 4 && combo->getItemText (0) == "All")
            categories = combo;
        if (sectionsOf (*combo->getRootMenu()).contains ("SYNTH"))
            presetsBox = combo;
    }
    ASSERT_NE (categories, nullptr);
    ASSERT_NE (presetsBox, nullptr);

    const struct
    {
        const char* category;
        juce::StringArray sections;
        juce::StringArray steps; // the presets ">" loads in turn
    } cases[] {
        { "Drums", { "DRUMS" }, { "Kit - 1", "Kit - 2", "Kit - 1" } },
        { "Samples", { "INSTRUMENTS", "SAMPLES" }, { "Keys - K", "Piano - P", "Keys - K" } },
        { "Synth", { "SYNTH" }, { "Lead - A", "Lead - B", "Lead - A" } },
        { "All", { "INSTRUMENTS", "SYNTH", "SAMPLES", "DRUMS" }, { "Lead - A", "Lead - B" } },
    };
    for (const auto& c : cases)
    {
        // Ids are indices plus one; the notification is sent synchronously so the preset menu is
        // narrowed before it is read.
        categories->setSelectedId (PresetMenu::categoryNames.indexOf (c.category) + 1, juce::sendNotificationSync);
        EXPECT_EQ (sectionsOf (*presetsBox->getRootMenu()), c.sections) << c.category;

        juce::StringArray visited;
        for (int i = 0; i < c.steps.size(); ++i)
        {
            findButton (*editor, ">")->triggerClick();
            settle();
            visited.add (processor.presetManager.currentPresetName.get());
        }
        EXPECT_EQ (visited, c.steps) << c.category;
        // One step back must land on the next-to-last preset visited; in the Drums case, Kit - 1,
        // Kit - 2, Kit - 1, that means Kit - 2.
        findButton (*editor, "<")->triggerClick();
        settle();
        EXPECT_EQ (processor.presetManager.currentPresetName.get(), c.steps[c.steps.size() - 2]) << c.category;
    }
}

// Once the current preset is deleted no preset is selected: what acts on "the preset" is off, and the
// Manage menu says so, instead of asking about a preset that does not exist and then doing nothing.
TEST_F (PresetDialogsTest, WithNoPresetSelectedTheActionsOnThePresetAreOff)
{
    saveAs ("Pad - Soft");
    saveAs ("Pad - Warm");
    editor = std::make_unique<AmbrelEditor> (processor);
    const juce::StringArray presetButtons { "Del", "Edit", juce::String::fromUTF8 ("\xe2\x98\x85") };
    // Lists which of the three preset buttons are enabled, in the order given above.
    const auto buttonsEnabled = [&] {
        juce::StringArray enabled;
        for (const auto& text : presetButtons)
            if (findButton (*editor, text)->isEnabled())
                enabled.add (text);
        return enabled;
    };
    EXPECT_EQ (buttonsEnabled(), presetButtons);

    // As the check after it shows, the current preset is Pad - Warm, the one saved last.
    findButton (*editor, "Del")->triggerClick();
    accept ("Delete Preset");
    EXPECT_FALSE (names().contains ("Pad - Warm"));
    EXPECT_FALSE (processor.presetManager.presetFileExists (processor.presetManager.currentPresetName.get()));
    EXPECT_EQ (buttonsEnabled(), juce::StringArray());
    // With nothing selected, Del must open no question.
    findButton (*editor, "Del")->triggerClick();
    settle();
    EXPECT_EQ (modalAlert(), nullptr);
    EXPECT_TRUE (writeSnapshot (snapshot (*editor), "preset-bar-with-nothing-selected.png"));

    std::atomic<bool> reset { false };
    // An empty current name stands for no selection.
    PresetDialogs dialogs (*editor, processor.presetManager, reset,
                           { [] { return juce::String(); }, [] {}, [] {}, [] {}, [] (const GeneratorOptions&) {} });
    juce::StringArray headings, enabledItems;
    const auto menu = dialogs.buildManageMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        if (it.getItem().isSectionHeader)
            headings.add (it.getItem().text);
        else if (it.getItem().isEnabled && it.getItem().itemID != 0)
            enabledItems.add (it.getItem().text);
    }
    // The preset's own items are replaced by a "No preset selected" heading, and no item is
    // enabled.
    EXPECT_EQ (headings, juce::StringArray ("No preset selected", "Bulk"));
    EXPECT_EQ (enabledItems, juce::StringArray());

    // Choosing a preset again brings them back.
    findButton (*editor, ">")->triggerClick();
    settle();
    EXPECT_TRUE (processor.presetManager.presetFileExists (processor.presetManager.currentPresetName.get()));
    EXPECT_EQ (buttonsEnabled(), presetButtons);
}

// A factory install that could not complete is told in the first editor opened, with its reason, and
// only once: a second editor of the same instance opens without it.
TEST (FactoryInstallMessage, TheFirstEditorTellsAnUnfinishedInstallOnce)
{
    // This test has no fixture, so it sets and clears the default look and feel itself.
    TitledAlertsLookAndFeel titledAlerts;
    juce::LookAndFeel::setDefaultLookAndFeel (&titledAlerts);
    const testing_support::FreshDataHome home (testing_support::FreshDataHome::FactorySet::missing);
    // Writes fail only while the processor is built, so its factory install cannot finish. They
    // are restored right after so the editors themselves can work.
    Platform::setWriteCallForTests ([] (int, const void*, size_t) -> ssize_t { errno = ENOSPC; return -1; });
    AmbrelProcessor processor;
    Platform::setWriteCallForTests ({});
    {
        AmbrelEditor editor (processor);
        ASSERT_TRUE (settleUntil ([] { return modalAlert() != nullptr; }));
        EXPECT_EQ (modalAlert()->getName(), "Factory Presets");
        // The message counts both the presets and the kit it could not write, with the reason.
        EXPECT_TRUE (modalAlert()->getDescription().contains ("200 of 200 presets and the kit could not be written: the disk is full"))
            << modalAlert()->getDescription();
        EXPECT_NE (testing_support::saveSnapshot (modalAlert()->createComponentSnapshot (modalAlert()->getLocalBounds()),
                                                  "factory-install-unfinished.png"), juce::File());
        // The alert is closed while its editor still exists, before the scope destroys it.
        closeEveryModal();
    }
    {
        AmbrelEditor again (processor);
        // A second editor of the same processor must open without the message.
        settle();
        EXPECT_EQ (modalAlert(), nullptr);
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
