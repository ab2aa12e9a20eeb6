/*
 * Drives the AI strip (prompt, AI Generate button, status line and change-key link), first on its
 * own under StripOwner with a parameter host, then inside the full editor and processor. Each
 * fixture points the data home and the AI endpoint at a temporary folder and a local HTTP server
 * through environment variables, and stores a key in SetUp. A request goes from Return or the
 * button to the server. Its outcome comes back through handleAIResult, which restores the button,
 * sets the status text and colour, may show the change-key link and, on success, calls
 * onPresetGenerated once the parameters are set. Dialogs are modal, so the helpers pump messages
 * until one opens or closes.
 */
#include "editor/AIStrip.h"
#include "editor/AmbrelEditor.h"
#include "editor/ControlLayout.h"
#include "editor/EditorProbe.h"
#include "editor/SamplerPageLayout.h"
#include "engine/processor/AmbrelProcessor.h"
#include "presets/ApiKeyFile.h"
#include "presets/PresetFolder.h"
#include "support/LocalHttpServer.h"
#include "support/MessagePump.h"
#include "support/MessagesServiceReply.h"
#include "support/ParameterHost.h"
#include "support/SampleFixtures.h"
#include "support/ScopedEnvironment.h"
#include "support/Signals.h"
#include "support/TempFolder.h"

#include "support/Snapshot.h"

#include <gtest/gtest.h>

#include <memory>

using testing_support::messagesServiceReply;
using testing_support::ScopedEnvironment;

namespace
{
    // The key stored before every test; cases that must leave the key alone compare the key file
    // against it.
    constexpr const char* storedKey = "sk-stored";

    // Stands in for the editor: the strip is its member, its controls its children; the sound changes
    // when the test says so.
    class StripOwner : public juce::Component
    {
    public:
        // The strip gets the owner as its parent and a callback that reads soundChanges.
        // soundChanges is declared before strip, so it is initialised before the strip's
        // constructor could read it.
        explicit StripOwner (AIPresetGenerator& generator) : strip (*this, generator, [this] { return soundChanges; })
        {
            setSize (1280, 900);
            // Laid out after setSize, so the strip is placed within the 1280 by 900 area whose
            // bottom-right bounds SitsAtTheBottomRight checks.
            strip.layOut();
        }

        int soundChanges = 0;
        AIStrip strip;
    };

    // Null when nothing is modal or when the modal component is not an AlertWindow.
    juce::AlertWindow* openDialog() { return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()); }

    void closeEveryDialog()
    {
        // Ends modal components one at a time, reading the current one again after each. It then
        // pumps until the manager counts none and flushes what is left, so no dialog or its
        // callback carries into the next case or test.
        while (auto* modal = juce::Component::getCurrentlyModalComponent())
            modal->exitModalState (0);
        pumpMessagesUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; });
        pumpPendingMessages();
    }

    // The text editor reports Return through a posted message.
    void pressReturn (juce::TextEditor& editor)
    {
        editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        pumpPendingMessages();
    }

    // Clicks a button of the dialog as the user would, and waits for the dialog's completion.
    void clickDialogButton (juce::AlertWindow& dialog, const juce::String& caption)
    {
        // Clicks each child button with that caption, then waits until no AlertWindow is modal and
        // flushes the completion messages.
        for (auto* child : dialog.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == caption)
                button->triggerClick();
        ASSERT_TRUE (pumpMessagesUntil ([] { return openDialog() == nullptr; }));
        pumpPendingMessages();
    }

    // Writes a picture into the test folder, to be looked at.
    void writeSnapshot (juce::Component& component, juce::Rectangle<int> area, const juce::String& fileName)
    {
        // A default-constructed File from saveSnapshot means the picture was not written.
        EXPECT_NE (testing_support::saveSnapshot (component.createComponentSnapshot (area), fileName), juce::File());
    }

    // Every test has its own data home with a stored key and its own service on 127.0.0.1.
    class AIStripTest : public ::testing::Test
    {
    protected:
        // Members are built in declaration order, so the data home exists before its path is put
        // into XDG_DATA_HOME.
        TempFolder dataHome { "ambrel-strip" };
        ScopedEnvironment dataHomeVariable { "XDG_DATA_HOME", dataHome.get().getFullPathName().toRawUTF8() };
        LocalHttpServer server;
        // The server is declared first, so its base URL already exists when the endpoint variable
        // is set.
        ScopedEnvironment endpointVariable { "AMBREL_AI_ENDPOINT", server.baseUrl().toRawUTF8() };
        testing_support::ParameterHost processor;
        // The generator works on the host's parameters, so a generated preset can be read back
        // from processor.parameters.
        AIPresetGenerator generator { processor.parameters };
        // Held by pointer so a test can destroy the strip in the middle of a request. strip refers
        // into it and is only used while owner lives.
        std::unique_ptr<StripOwner> owner = std::make_unique<StripOwner> (generator);
        AIStrip& strip = owner->strip;

        // Runs after every member is built, so the key goes into the temporary data home.
        void SetUp() override { ASSERT_TRUE (ApiKeyFile::saveApiKey (storedKey)); }
        void TearDown() override { closeEveryDialog(); }

        // Idle and waiting are told apart by the button alone: its caption and whether it is
        // enabled.
        bool isIdle() const { return strip.aiGenerateButton.getButtonText() == "AI Generate" && strip.aiGenerateButton.isEnabled(); }
        bool isWaiting() const { return strip.aiGenerateButton.getButtonText() == "Generating..." && ! strip.aiGenerateButton.isEnabled(); }
        juce::Colour statusColour() const { return strip.statusLabel.findColour (juce::Label::textColourId); }
    };
}

TEST_F (AIStripTest, SitsAtTheBottomRight)
{
    EXPECT_EQ (strip.promptEditor.getBounds(), juce::Rectangle<int> (972, 832, 180, 28));
    EXPECT_EQ (strip.aiGenerateButton.getBounds(), juce::Rectangle<int> (1158, 832, 90, 28));
    EXPECT_EQ (strip.statusLabel.getBounds(), juce::Rectangle<int> (972, 862, 288, 14));
    EXPECT_EQ (strip.promptEditor.getParentComponent(), owner.get());
    EXPECT_EQ (strip.promptEditor.getTextToShowWhenEmpty(), "Describe a sound... e.g. \"warm analog pad with slow attack\"");
    EXPECT_TRUE (isIdle());
    EXPECT_TRUE (strip.statusLabel.getText().isEmpty());
}

TEST_F (AIStripTest, ABlankPromptOrABusyGeneratorStartsNothing)
{
    // Empty, space-only and space-and-tab prompts. Neither Return nor a click may start a request
    // or open a dialog for any of them.
    for (const char* blank : { "", "   ", " \t " })
    {
        SCOPED_TRACE ("\"" + std::string (blank) + "\"");
        strip.promptEditor.setText (blank);
        pressReturn (strip.promptEditor);
        strip.aiGenerateButton.triggerClick();
        pumpPendingMessages();
        EXPECT_TRUE (isIdle());
        EXPECT_EQ (openDialog(), nullptr);
    }
    EXPECT_TRUE (server.requests().empty());

    server.setReply ({ 200, "", {}, 0, true });
    // Set beforehand so the check below shows that starting a request clears the status.
    strip.statusLabel.setText ("earlier", juce::dontSendNotification);
    strip.promptEditor.setText ("  glassy bell  ");
    pressReturn (strip.promptEditor);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return server.requests().size() == 1; }));
    EXPECT_TRUE (isWaiting());
    EXPECT_TRUE (strip.statusLabel.getText().isEmpty());
    // The prompt is trimmed and appears JSON-escaped, inside escaped quotes, within the request
    // body.
    EXPECT_NE (server.requests()[0].body.find ("\\\"glassy bell\\\""), std::string::npos);
    // Trimming applies to what is sent, not to the text left in the editor.
    EXPECT_EQ (strip.promptEditor.getText(), "  glassy bell  ");

    // The button is disabled, but Return still reaches the strip.
    pressReturn (strip.promptEditor);
    // Called directly to get past the disabled button. With a request already running, neither
    // Return nor this call sends a second one.
    strip.triggerAIGenerate();
    pumpPendingMessages();
    EXPECT_EQ (server.requests().size(), 1u);
}

// A right click asks for a context menu, not for a preset.
TEST_F (AIStripTest, ARightClickOnTheButtonSendsNothing)
{
    strip.promptEditor.setText ("dark bass");
    auto& button = strip.aiGenerateButton;
    const auto centre = button.getLocalBounds().toFloat().getCentre();
    // A single right-button click at the button's centre, with the button as both its source and
    // its target.
    const juce::MouseEvent rightClick (juce::Desktop::getInstance().getMainMouseSource(), centre,
                                       juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), 1.0f,
                                       juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                                       juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
                                       &button, &button, juce::Time::getCurrentTime(), centre,
                                       juce::Time::getCurrentTime(), 1, false);
    // Called through a Component reference, where these handlers are public, to feed enter, press
    // and release as the mouse would.
    juce::Component& pressed = button;
    pressed.mouseEnter (rightClick);
    pressed.mouseDown (rightClick);
    pressed.mouseUp (rightClick);
    pumpPendingMessages();
    EXPECT_TRUE (isIdle());
    EXPECT_EQ (openDialog(), nullptr);
    EXPECT_TRUE (server.requests().empty());
}

TEST_F (AIStripTest, WithoutAStoredKeyTheKeyDialogOpensInsteadOfARequest)
{
    // With the key file gone, the click must open the key dialog and send nothing.
    ASSERT_TRUE (ApiKeyFile::getApiKeyFile().deleteFile());
    strip.promptEditor.setText ("dark bass");
    strip.aiGenerateButton.triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([] { return openDialog() != nullptr; }));

    auto* dialog = openDialog();
    EXPECT_EQ (dialog->getName(), "Claude API Key");
    auto* keyField = dialog->getTextEditor ("key");
    ASSERT_NE (keyField, nullptr);
    EXPECT_TRUE (keyField->getText().isEmpty());
    // A non-zero password character means the typed key is masked.
    EXPECT_NE (keyField->getPasswordCharacter(), 0u);
    // Filled in only so that the snapshot shows masked text. The dialog stays open and no request
    // is sent.
    keyField->setText ("sk-secret");
    writeSnapshot (*dialog, dialog->getLocalBounds(), "api-key-dialog.png");
    EXPECT_TRUE (isIdle());
    EXPECT_TRUE (server.requests().empty());
}

TEST_F (AIStripTest, ShowsEveryOutcome)
{
    // One outcome as handleAIResult receives it, with the status text and colour it must show,
    // whether it offers the key link and whether it switches page.
    struct Case
    {
        bool success;
        const char* message;
        const char* statusAfter;
        juce::uint32 colourAfter;
        // An outcome arrives while the user may type elsewhere: it offers the key dialog, never opens it.
        bool offersKey;
        bool switchesPage;
    };
    // Put on the label before each case, so the colour check shows that the outcome set the colour
    // itself.
    constexpr juce::uint32 untouched = 0xff123456;
    // Only NO_KEY and the invalid key are reworded, and only those two offer the key link. Every
    // other message is shown as sent, and only the success switches page.
    const Case cases[] = {
        { true, "Preset generated!", "Preset generated!", AIStrip::successColour, false, true },
        { false, "NO_KEY", "No API key is stored", AIStrip::failureColour, true, false },
        { false, "Invalid API key", "The API key was refused", AIStrip::failureColour, true, false },
        { false, "API error (HTTP 500)", "API error (HTTP 500)", AIStrip::failureColour, false, false },
        { false, "Connection failed - check your internet", "Connection failed - check your internet",
          AIStrip::failureColour, false, false },
        { false, "No answer from the AI service within 5 minutes", "No answer from the AI service within 5 minutes",
          AIStrip::failureColour, false, false },
        { false, "The reply held no preset parameters", "The reply held no preset parameters", AIStrip::failureColour,
          false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        int pageSwitches = 0;
        strip.onPresetGenerated = [&] { ++pageSwitches; };
        // Puts the strip in its waiting state, as a running request would, so the outcome must
        // bring it back to idle.
        strip.aiGenerateButton.setButtonText ("Generating...");
        strip.aiGenerateButton.setEnabled (false);
        strip.statusLabel.setText ("earlier", juce::dontSendNotification);
        strip.statusLabel.setColour (juce::Label::textColourId, juce::Colour (untouched));

        strip.handleAIResult (c.success, c.message);
        pumpPendingMessages();

        EXPECT_TRUE (isIdle());
        EXPECT_EQ (strip.statusLabel.getText(), c.statusAfter);
        EXPECT_EQ (statusColour(), juce::Colour (c.colourAfter));
        EXPECT_EQ (openDialog(), nullptr);
        EXPECT_EQ (strip.changeKeyButton.isVisible(), c.offersKey);
        EXPECT_EQ (pageSwitches, c.switchesPage ? 1 : 0);
        if (juce::String (c.message).startsWith ("No answer"))
            writeSnapshot (*owner, { 940, 790, 340, 110 }, "ai-strip-longest-outcome.png");
        // Any dialog a case leaves open is closed before the next case.
        closeEveryDialog();
    }
}

TEST_F (AIStripTest, TheKeyDialogStoresATrimmedKeyAndNothingElse)
{
    struct Case
    {
        const char* what;
        juce::String entered;
        const char* button;
        const char* storedAfter;
        const char* statusAfter;
    };
    // A key is trimmed before it is saved. A blank key or Cancel keeps the stored key and leaves
    // the status alone. A control character inside the key is refused with a message.
    const Case cases[] = {
        { "a key with spaces around", "  sk-new  ", "Save", "sk-new", "API key saved" },
        { "a blank key", "   ", "Save", storedKey, "earlier" },
        { "cancelled", "sk-other", "Cancel", storedKey, "earlier" },
        { "a key with a control character", "sk-a\tb", "Save", storedKey,
          "API key not saved: it holds a control character" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Restored in each case so that every case starts from the same stored key.
        ASSERT_TRUE (ApiKeyFile::saveApiKey (storedKey));
        strip.statusLabel.setText ("earlier", juce::dontSendNotification);

        strip.showApiKeyDialog();
        auto* dialog = openDialog();
        ASSERT_NE (dialog, nullptr);
        // The dialog opens already filled with the stored key.
        EXPECT_EQ (dialog->getTextEditorContents ("key"), storedKey);
        dialog->getTextEditor ("key")->setText (c.entered);
        clickDialogButton (*dialog, c.button);

        // Compared with the file's whole contents, so the file holds the key text and nothing
        // else.
        EXPECT_EQ (ApiKeyFile::getApiKeyFile().loadFileAsString(), c.storedAfter);
        EXPECT_EQ (strip.statusLabel.getText(), c.statusAfter);
    }
}

TEST_F (AIStripTest, ASuccessAppliesThePresetBeforeThePageSwitches)
{
    // The reply names MODE 2 and a cutoff of 500. MODE is first set to the top of its normalised
    // range, so a change to Synth can be seen.
    server.setReply ({ 200, messagesServiceReply ("{\"MODE\": 2, \"FILTER_CUTOFF\": 500}") });
    processor.parameters.getParameter ("MODE")->setValueNotifyingHost (1.0f);
    float modeAtSwitch = -1.0f, cutoffAtSwitch = -1.0f;
    // Records the parameters at the moment the page switch is requested, to show that the preset
    // was applied first.
    strip.onPresetGenerated = [&]
    {
        modeAtSwitch = processor.parameters.getRawParameterValue ("MODE")->load();
        cutoffAtSwitch = processor.parameters.getRawParameterValue ("FILTER_CUTOFF")->load();
    };

    strip.promptEditor.setText ("a drum kit");
    pressReturn (strip.promptEditor);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return isIdle(); }));

    EXPECT_EQ (strip.statusLabel.getText(), "Preset generated!");
    EXPECT_EQ (statusColour(), juce::Colour (AIStrip::successColour));
    // Synth even though the reply named MODE 2, so the reply's MODE is not kept.
    EXPECT_EQ (modeAtSwitch, (float) EngineMode::Synth);
    // Within half a unit of the 500 that the reply named.
    EXPECT_NEAR (cutoffAtSwitch, 500.0f, 0.5f);
}

// An AI outcome in Sampler mode stays in its colour long enough to be read, then the summary returns.
TEST_F (AIStripTest, AnOutcomeHoldsTheLineBeforeTheSummary)
{
    // The outcome is shown now; showSummary is then given explicit times measured from this
    // moment.
    strip.handleAIResult (true, "Preset generated!");
    const auto shownAt = juce::Time::getMillisecondCounter();
    // 0 ms, 1 s, and 1 s short of outcomeHoldMs after the outcome all fall inside the hold, so the
    // summary must not replace the outcome's text or colour.
    for (const juce::uint32 after : { 0u, 1000u, AIStrip::outcomeHoldMs - 1000u })
    {
        strip.showSummary ("1 zone loaded", shownAt + after);
        EXPECT_EQ (strip.statusLabel.getText(), "Preset generated!") << after;
        EXPECT_EQ (strip.statusLabel.findColour (juce::Label::textColourId), juce::Colour (AIStrip::successColour));
    }
    // clearSummary leaves an outcome in place.
    strip.clearSummary();
    EXPECT_EQ (strip.statusLabel.getText(), "Preset generated!") << "leaving the page keeps an outcome";

    // 1 s past the hold, the summary replaces the outcome in its own colour, and clearing it then
    // empties the line.
    strip.showSummary ("1 zone loaded", shownAt + AIStrip::outcomeHoldMs + 1000u);
    EXPECT_EQ (strip.statusLabel.getText(), "1 zone loaded");
    EXPECT_EQ (strip.statusLabel.findColour (juce::Label::textColourId), juce::Colour (0xff998866));
    strip.clearSummary();
    EXPECT_EQ (strip.statusLabel.getText(), "");
}

// The editor closes while the request runs: the preset still reaches the parameters, and the
// outcome finds no strip to change.
TEST_F (AIStripTest, AnOutcomeAfterTheEditorClosedChangesNoEditor)
{
    LocalHttpServer::Reply held { 200, messagesServiceReply ("{\"DETUNE\": 0.5}") };
    held.heldUntilReleased = true;
    server.setReply (held);
    bool switched = false;
    strip.onPresetGenerated = [&] { switched = true; };
    strip.promptEditor.setText ("a pad");
    pressReturn (strip.promptEditor);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return server.requests().size() == 1; }));

    // Destroys the strip while the server holds the reply; strip must not be touched after this.
    owner.reset();
    server.release();
    // Waits for the generator's thread, so the outcome has been delivered before the checks.
    ASSERT_TRUE (generator.waitForThreadToExit (60000));
    pumpPendingMessages();
    // No page switch reaches the destroyed strip, yet the reply's DETUNE still reaches the
    // parameters.
    EXPECT_FALSE (switched);
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("DETUNE")->load(), 0.5f);
}

namespace
{
    // The whole instrument, with a stored key and its own service on 127.0.0.1.
    class AIStripInTheEditorTest : public ::testing::Test
    {
    protected:
        // Runs after the members, so the key lands in this fixture's data home.
        void SetUp() override { ASSERT_TRUE (ApiKeyFile::saveApiKey (storedKey)); }

        TempFolder dataHome { "ambrel-strip-editor" };
        ScopedEnvironment dataHomeVariable { "XDG_DATA_HOME", dataHome.get().getFullPathName().toRawUTF8() };
        LocalHttpServer server;
        ScopedEnvironment endpointVariable { "AMBREL_AI_ENDPOINT", server.baseUrl().toRawUTF8() };
        AmbrelProcessor processor;
    };
}

// The prompt's Return key reaches the service, and a generated preset, a synth patch whatever MODE
// the reply names, takes the editor from the Drum page to the Synth page.
TEST_F (AIStripInTheEditorTest, AGeneratedPresetTakesTheEditorFromTheDrumPageToTheSynthPage)
{
    // The reply wraps its JSON in prose and names MODE 2.
    server.setReply ({ 200, messagesServiceReply ("Here: {\"MODE\": 2, \"REVERB_MIX\": 0.3}") });
    // Top of MODE's normalised range, which puts the editor on the Drum page checked below.
    processor.parameters.getParameter ("MODE")->setValueNotifyingHost (1.0f);
    AmbrelEditor editor (processor);
    juce::TextEditor* prompt = nullptr;
    juce::Label* status = nullptr;
    juce::ComboBox* modeCombo = nullptr;
    // Finds the prompt and status by their fixed bounds, and the mode selector by the text of its
    // third item.
    for (auto* child : editor.getChildren())
    {
        if (child->getBounds() == juce::Rectangle<int> (972, 832, 180, 28))
            prompt = dynamic_cast<juce::TextEditor*> (child);
        if (child->getBounds() == juce::Rectangle<int> (972, 862, 288, 14))
            status = dynamic_cast<juce::Label*> (child);
        if (auto* combo = dynamic_cast<juce::ComboBox*> (child); combo != nullptr && combo->getItemText (2) == "Drum")
            modeCombo = combo;
    }
    ASSERT_NE (prompt, nullptr);
    ASSERT_NE (status, nullptr);
    ASSERT_NE (modeCombo, nullptr);
    // Item index 2, Drum, has ID 3. After the preset, ID 1 is expected, with MODE at Synth.
    EXPECT_EQ (modeCombo->getSelectedId(), 3);

    prompt->setText ("an 808 kit");
    pressReturn (*prompt);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return status->getText().isNotEmpty(); }));
    EXPECT_EQ (status->getText(), "Preset generated!");
    EXPECT_EQ (modeCombo->getSelectedId(), 1);
    EXPECT_EQ (processor.parameters.getRawParameterValue ("MODE")->load(), (float) EngineMode::Synth);
    writeSnapshot (editor, { 940, 790, 340, 110 }, "ai-strip.png");
    // Waits for the generator's thread to end before the test finishes.
    EXPECT_TRUE (processor.aiGenerator.waitForThreadToExit (60000));
}

// A preset generated on the Sampler page shows the whole Synth page: every control the Sampler page
// moved is back in its Synth place, as after a click on the Synth tab, and the sample controls are gone.
TEST_F (AIStripInTheEditorTest, APresetGeneratedOnTheSamplerPageShowsTheWholeSynthPage)
{
    server.setReply ({ 200, messagesServiceReply ("{\"MODE\": 1, \"REVERB_MIX\": 0.3}") });
    // Two sine files at 65.4 Hz and 261.6 Hz become two zones, so the Sampler page has sample
    // controls that must later be hidden.
    const auto low = dataHome.child ("Cello C2.wav"), high = dataHome.child ("Cello C4.wav");
    testing_support::writeWav (low, testing_support::makeSine (65.4, 44100.0, 44100, 0.6f), 44100.0);
    testing_support::writeWav (high, testing_support::makeSine (261.6, 44100.0, 44100, 0.6f), 44100.0);
    processor.addZoneFromFile (low.getFullPathName(), 24, 47, 36);
    processor.addZoneFromFile (high.getFullPathName(), 48, 84, 60);
    // The middle of MODE's normalised range, which is the Sampler page for this test.
    processor.parameters.getParameter ("MODE")->setValueNotifyingHost (0.5f);
    AmbrelEditor editor (processor);

    auto* prompt = editor_probe::findAt<juce::TextEditor> (editor, { 972, 832, 180, 28 });
    ASSERT_NE (prompt, nullptr);
    prompt->setText ("a cello section");
    auto* button = editor_probe::findButton (editor, "AI Generate");
    ASSERT_NE (button, nullptr);
    pressReturn (*prompt);
    // The button's return to idle marks the end of the request.
    ASSERT_TRUE (pumpMessagesUntil ([button] { return button->getButtonText() == "AI Generate" && button->isEnabled(); }));
    ASSERT_EQ (processor.parameters.getRawParameterValue ("MODE")->load(), (float) EngineMode::Synth);

    // True when any visible child of the editor sits exactly at those bounds.
    auto showsAt = [&editor] (juce::Rectangle<int> bounds) {
        for (auto* child : editor.getChildren())
            if (child->getBounds() == bounds && child->isVisible())
                return true;
        return false;
    };
    // Each control the Sampler page moves must be back at its Synth bounds, except those in the
    // advanced group and the delay's division.
    for (const auto& placement : SamplerPageLayout::movedControls())
    {
        const auto* synthPlace = ControlLayout::find (placement.parameterId);
        ASSERT_NE (synthPlace, nullptr) << placement.parameterId;
        // The delay's division stands in the time's place only while the delay is synced.
        if (synthPlace->group != ControlGroup::advanced && juce::String (placement.parameterId) != "DELAY_DIVISION")
        {
            EXPECT_TRUE (showsAt (synthPlace->bounds)) << placement.parameterId;
        }
    }
    // No visible child may remain where a sample slider sits.
    for (const auto& sampleSlider : SamplerPageLayout::sampleSliders())
    {
        EXPECT_FALSE (showsAt (sampleSlider.bounds)) << sampleSlider.parameterId;
    }
    editor_probe::writeSnapshot (editor_probe::snapshot (editor), "synth-page-after-ai.png");
    EXPECT_TRUE (processor.aiGenerator.waitForThreadToExit (60000));
}

namespace
{
    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    // Runs the editor's Save with the name the dialog offers; true when it asked before replacing.
    // The question is answered with Return (which keeps the preset) or with its Replace button.
    bool saveUnderTheOfferedName (AmbrelEditor& editor, const juce::String& offered, bool replace)
    {
        // Opens the Save dialog, checks the offered name and accepts it with exitModalState (1). A
        // second dialog appears only when the save would replace a file.
        editor_probe::findButton (editor, "Save")->triggerClick();
        pumpPendingMessages();
        auto* dialog = openDialog();
        EXPECT_NE (dialog, nullptr);
        if (dialog == nullptr)
            return false;
        EXPECT_EQ (dialog->getTextEditorContents ("name"), offered);
        dialog->exitModalState (1);
        drainMessages();

        auto* question = openDialog();
        // No question means the save went through without asking.
        if (question == nullptr)
            return false;
        EXPECT_EQ (question->getName(), "Replace Preset");
        // Return is sent through the question's window peer, the way a real key press arrives.
        if (replace)
            editor_probe::findButton (*question, "Replace")->triggerClick();
        else
            question->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
        drainMessages();
        EXPECT_EQ (openDialog(), nullptr);
        return true;
    }
}

// After a reply the sound is a new patch under the name the bar still shows: saving under that name
// asks first and keeps the preset's old file in the Replaced folder, also when the reply came late,
// after the user had loaded the preset. Once saved, the sound is that preset again.
TEST_F (AIStripInTheEditorTest, SavingAnAIPatchUnderTheShownNameAsksFirstAndKeepsTheOldPreset)
{
    // Runs once with the preset loaded before the request, and once with it loaded while the
    // server holds the reply.
    for (const bool loadedWhileWaiting : { false, true })
    {
        SCOPED_TRACE (loadedWhileWaiting ? "a late reply" : "a reply to the loaded preset");
        const juce::String name = loadedWhileWaiting ? "Lead - Hot Lead" : "Pianos - Upright";
        // Saved with a cutoff of 5901, unlike the reply's 500, so the old and new preset files
        // differ.
        testing_support::setRawParameter (processor.parameters, "FILTER_CUTOFF", 5901.0f);
        ASSERT_TRUE (processor.presetManager.savePreset (name));
        // Marked as a favourite so the replace can be shown to keep that mark.
        ASSERT_TRUE (processor.presetManager.setPresetFavourite (name, true));
        const auto file = PresetManager::getPresetsFolder().getChildFile (name + ".xml");
        const auto oldBytes = bytesOf (file);
        // Reset so that the preset name can only come back through loadPreset.
        processor.presetManager.currentPresetName = "Init";
        if (! loadedWhileWaiting)
            processor.presetManager.loadPreset (name);

        LocalHttpServer::Reply reply { 200, messagesServiceReply ("{\"OSC_WAVEFORM\": 1, \"FILTER_CUTOFF\": 500}") };
        reply.heldUntilReleased = loadedWhileWaiting;
        server.setReply (reply);
        const auto requestsBefore = server.requests().size();
        AmbrelEditor editor (processor);
        auto* prompt = editor_probe::findAt<juce::TextEditor> (editor, { 972, 832, 180, 28 });
        auto* status = editor_probe::findAt<juce::Label> (editor, { 972, 862, 288, 14 });
        prompt->setText ("a bright lead");
        pressReturn (*prompt);
        if (loadedWhileWaiting)
        {
            ASSERT_TRUE (pumpMessagesUntil ([&] { return server.requests().size() == requestsBefore + 1; }));
            processor.presetManager.loadPreset (name);
            server.release();
        }
        ASSERT_TRUE (pumpMessagesUntil ([&] { return status->getText().isNotEmpty(); }));
        ASSERT_EQ (status->getText(), "Preset generated!");
        ASSERT_TRUE (processor.aiGenerator.waitForThreadToExit (60000));
        // The bar keeps the loaded preset's name even though the sound is now the AI patch.
        EXPECT_EQ (processor.presetManager.currentPresetName, name);
        if (! loadedWhileWaiting)
            editor_probe::writeSnapshot (editor_probe::snapshot (editor), "ai-patch-unsaved.png");

        // Answering with Return leaves the file byte for byte as it was.
        EXPECT_TRUE (saveUnderTheOfferedName (editor, name, false));
        EXPECT_EQ (bytesOf (file), oldBytes);
        // Replacing moves the old bytes to the Replaced folder and writes the new cutoff.
        EXPECT_TRUE (saveUnderTheOfferedName (editor, name, true));
        EXPECT_EQ (status->getText(), "") << "the save is the next action";
        const PresetFolder replaced (processor.presetManager.getReplacedFolder());
        EXPECT_TRUE (replaced.names().contains (name));
        EXPECT_EQ (bytesOf (processor.presetManager.getReplacedFolder().getChildFile (name + ".xml")), oldBytes);
        // The cutoff may be written as 500 or as 500.0.
        EXPECT_TRUE (file.loadFileAsString().contains ("\"500.0\"") || file.loadFileAsString().contains ("\"500\""));
        EXPECT_TRUE (processor.presetManager.isPresetFavourite (name));

        // After the save the sound is that preset again, so saving under its name asks nothing.
        EXPECT_FALSE (saveUnderTheOfferedName (editor, name, false)) << "the ordinary save asks nothing";
    }
}

// Hosts close and open plug-in windows at will: an editor made while a request runs shows it, and
// its outcome, success or failure, whichever editor started it.
TEST_F (AIStripInTheEditorTest, AnEditorOpenedDuringARequestFollowsItToItsOutcome)
{
    // A success and a server error. Each reply is held until released, so the first editor can be
    // closed while the request runs.
    const struct
    {
        LocalHttpServer::Reply reply;
        const char* outcome;
    } cases[] {
        { { 200, messagesServiceReply ("{\"OSC_WAVEFORM\": 1, \"DETUNE\": 0.5}") }, "Preset generated!" },
        { { 500, "{\"type\":\"error\"}" }, "API error (HTTP 500)" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.outcome);
        auto reply = c.reply;
        reply.heldUntilReleased = true;
        server.setReply (reply);
        const auto requestsBefore = server.requests().size();
        auto first = std::make_unique<AmbrelEditor> (processor);
        auto* prompt = editor_probe::findAt<juce::TextEditor> (*first, { 972, 832, 180, 28 });
        prompt->setText ("a pad");
        pressReturn (*prompt);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return server.requests().size() == requestsBefore + 1; }));
        // The editor that started the request is gone before the reply arrives.
        first.reset();

        AmbrelEditor reopened (processor);
        // The new editor finds the button already showing its waiting caption and disabled.
        auto* button = editor_probe::findButton (reopened, "Generating...");
        ASSERT_NE (button, nullptr);
        EXPECT_FALSE (button->isEnabled());
        auto* again = editor_probe::findAt<juce::TextEditor> (reopened, { 972, 832, 180, 28 });
        again->setText ("another pad");
        // Return in the new editor must not start a second request; the count checked later stays
        // at one more than before.
        pressReturn (*again);
        editor_probe::writeSnapshot (editor_probe::snapshot (reopened), "ai-strip-reopened-while-generating.png");

        server.release();
        auto* status = editor_probe::findAt<juce::Label> (reopened, { 972, 862, 288, 14 });
        ASSERT_TRUE (pumpMessagesUntil ([&] { return status->getText().isNotEmpty(); }));
        EXPECT_EQ (status->getText(), c.outcome);
        EXPECT_EQ (button->getButtonText(), "AI Generate");
        EXPECT_TRUE (button->isEnabled());
        EXPECT_EQ (server.requests().size(), requestsBefore + 1);
        // Lets the thread end so that the next case starts with an idle generator.
        ASSERT_TRUE (processor.aiGenerator.waitForThreadToExit (60000));
    }
}

// An outcome that lands while no editor is open is the next editor's to show, with the description
// typed before the editor closed, until the sound changes; a sound changed while no editor was open
// leaves nothing to show.
TEST_F (AIStripInTheEditorTest, AnOutcomeThatLandedWithTheEditorClosedShowsWhenItOpensUntilTheSoundChanges)
{
    // A preset to load later, both to change the sound while no editor is open and to clear a
    // shown outcome.
    ASSERT_TRUE (processor.presetManager.savePreset ("Pad - Kept"));
    // Success and failure are shown on reopening in their colours. In the third case, a preset
    // loaded while the editor is closed leaves the status empty.
    const struct
    {
        LocalHttpServer::Reply reply;
        const char* outcome;
        juce::uint32 colour;
        bool presetLoadedWhileClosed;
    } cases[] {
        { { 200, messagesServiceReply ("{\"OSC_WAVEFORM\": 1, \"DETUNE\": 0.5}") }, "Preset generated!", AIStrip::successColour, false },
        { { 500, "{\"type\":\"error\"}" }, "API error (HTTP 500)", AIStrip::failureColour, false },
        { { 500, "{\"type\":\"error\"}" }, "", AIStrip::failureColour, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.outcome) + (c.presetLoadedWhileClosed ? " then a preset loaded" : ""));
        auto reply = c.reply;
        reply.heldUntilReleased = true;
        server.setReply (reply);
        {
            // This editor lives only for the block, so it is destroyed while the generator is
            // still busy.
            AmbrelEditor first (processor);
            auto* prompt = editor_probe::findAt<juce::TextEditor> (first, { 972, 832, 180, 28 });
            // Set with a change message, as typing would send one.
            prompt->setText ("a warm pad", true);
            pressReturn (*prompt);
            ASSERT_TRUE (pumpMessagesUntil ([&] { return processor.aiGenerator.isBusy(); }));
        }
        server.release();
        // The outcome lands while no editor is open.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! processor.aiGenerator.isBusy(); }));
        ASSERT_TRUE (processor.aiGenerator.waitForThreadToExit (60000));
        if (c.presetLoadedWhileClosed)
            processor.presetManager.loadPreset ("Pad - Kept");

        auto reopened = std::make_unique<AmbrelEditor> (processor);
        auto* status = editor_probe::findAt<juce::Label> (*reopened, { 972, 862, 288, 14 });
        EXPECT_EQ (status->getText(), c.outcome);
        if (! c.presetLoadedWhileClosed)
        {
            EXPECT_EQ (status->findColour (juce::Label::textColourId), juce::Colour (c.colour));
        }
        // In all three cases, the prompt comes back with the text typed before the editor closed.
        EXPECT_EQ (editor_probe::findAt<juce::TextEditor> (*reopened, { 972, 832, 180, 28 })->getText(), "a warm pad");
        if (juce::String (c.outcome) == "API error (HTTP 500)")
            editor_probe::writeSnapshot (editor_probe::snapshot (*reopened), "ai-strip-outcome-after-reopening.png");

        // Loading a preset changes the sound. That empties the open editor's status and leaves
        // nothing for the next editor to show.
        processor.presetManager.loadPreset ("Pad - Kept");
        EXPECT_TRUE (pumpMessagesUntil ([&] { return status->getText().isEmpty(); }));
        reopened = std::make_unique<AmbrelEditor> (processor);
        EXPECT_EQ (editor_probe::findAt<juce::Label> (*reopened, { 972, 862, 288, 14 })->getText(), "");
    }
}
