/*
 * Runs every confirmation box that deletes, clears or replaces something inside a real desktop
 * window. Each question is asked three times: twice answered with Return and then Escape, sent
 * through the X keyboard once the box holds the focus, after which the thing must still be there,
 * and once answered by clicking the box's yes button, after which it must be gone or changed. Each
 * Question bundles a box title, the yes label and three callbacks: prepare puts the thing in
 * place, ask opens the box, and intact reports whether the thing is untouched. The fixture
 * declares its members so that each is constructed after everything it takes.
 */
#include "editor/AmbrelEditor.h"
#include "editor/EditorProbe.h"
#include "editor/PresetDialogs.h"
#include "engine/common/EngineTypes.h"
#include "engine/processor/AmbrelProcessor.h"
#include "panels/DrumPanel.h"
#include "panels/PanelTestSupport.h"
#include "panels/SamplerPanel.h"
#include "support/MessagePump.h"
#include "support/Parameters.h"
#include "support/PresetFolders.h"
#include "support/TempFolder.h"
#include "support/XKeyboard.h"

#include <gtest/gtest.h>

using namespace editor_probe;

// Every question whose yes destroys or replaces something keeps everything when it is answered with
// Return or Escape, pressed through the X server's keyboard focus the moment the box holds it, as a
// reflex would; only a click on its yes does what it asks. The test holds the focus of its display, so
// it runs on one of its own.
namespace
{
    // Pumps messages until the condition holds, with a limit of 20000 passed to pumpMessagesUntil,
    // so window and focus changes have time to arrive.
    bool settleUntil (const std::function<bool()>& condition)
    {
        return pumpMessagesUntil (condition, 20000);
    }

    class DestructiveQuestionsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Keys reach the box only through the X server's focus, which needs the editor shown
            // in a real window first.
            ASSERT_TRUE (showInAWindowOfItsOwn (*editor));
            // Writes a 440 sine to the sample file that addZone loads.
            panel_testing::writeSine (sample, 440.0);
        }

        // Closes any box a failed assertion left open, so no modal survives into the next test.
        void TearDown() override { closeEveryModal(); }

        void savePreset (const juce::String& name, EngineMode mode)
        {
            // Saves the preset under the given MODE so it belongs to that mode, then sets MODE
            // back to Synth so the next save starts from the same state.
            testing_support::setRawParameter (processor.parameters, "MODE", (float) mode);
            ASSERT_TRUE (processor.presetManager.savePreset (name));
            testing_support::setRawParameter (processor.parameters, "MODE", (float) EngineMode::Synth);
        }

        void addZone()
        {
            // Adds a zone from the sample only when none exists, so a second prepare adds nothing.
            if (processor.zones.empty())
                processor.addZoneFromFile (sample.getFullPathName(), 36, 36, 36);
        }

        bool exists (const juce::String& name) const { return processor.presetManager.presetFileExists (name); }

        testing_support::FreshDataHome home;
        TempFolder temp { "ambrel-questions" };
        juce::File sample = temp.child ("tone.wav");
        AmbrelProcessor processor;
        std::unique_ptr<AmbrelEditor> editor = std::make_unique<AmbrelEditor> (processor);
        DrumPanel drums { processor };
        SamplerPanel sampler { processor };
        juce::String selected;
        // Records whether the generator callback ran; the Replace question counts as intact while
        // it stays false.
        bool generated = false;
        std::atomic<bool> resetRequested { false };
        // In the order passed, the callbacks are: the selected preset name, three that do nothing,
        // and a generator hook that sets generated.
        PresetDialogs dialogs { *editor, processor.presetManager, resetRequested,
                                { [this] { return selected; }, [] {}, [] {}, [] {},
                                  [this] (const GeneratorOptions&) { generated = true; } } };
    };

    struct Question
    {
        const char* title;
        const char* yes;
        std::function<void()> prepare;
        std::function<void()> ask;
        std::function<bool()> intact;
    };

    struct Answer
    {
        const char* name;
        // Returns false when the key could not be sent, and the test then stops at its assertion.
        bool (*press)();
    };
}

TEST_F (DestructiveQuestionsTest, ReturnAndEscapeKeepEverythingAndAClickOnYesDestroys)
{
    const Question questions[] = {
        { "Delete Preset", "Delete", [this] { savePreset ("Pad - Soft", EngineMode::Synth); selected = "Pad - Soft"; },
          [this] { dialogs.confirmDeletePreset(); }, [this] { return exists ("Pad - Soft"); } },
        { "Delete Group", "Delete",
          [this] {
              savePreset ("Pad - Soft", EngineMode::Synth);
              savePreset ("Pad - Warm", EngineMode::Synth);
              selected = "Pad - Soft";
          },
          [this] { dialogs.confirmDeleteGroup(); }, [this] { return exists ("Pad - Soft") && exists ("Pad - Warm"); } },
        { "Clear Sample Presets", "Move All", [this] { savePreset ("Keys - Sampled", EngineMode::Sampler); },
          [this] { dialogs.confirmClearSamplePresets(); }, [this] { return exists ("Keys - Sampled"); } },
        { "Clear Drum Kits", "Move All", [this] { savePreset ("Kit - Mine", EngineMode::Drum); },
          [this] { dialogs.confirmClearDrumKitPresets(); }, [this] { return exists ("Kit - Mine"); } },
        { "Replace presets?", "Replace", [this] { generated = false; },
          [this] {
              // The generator's options box is answered with a count of 1 and closed with result
              // 1; it is the Replace question that follows which gets the keys.
              dialogs.showGeneratorDialog();
              auto* options = modalAlert();
              ASSERT_NE (options, nullptr);
              options->getTextEditor ("count")->setText ("1");
              options->exitModalState (1);
              drainMessages();
          },
          [this] { return ! generated; } },
        { "Clear kit", "Clear", [this] { addZone(); }, [this] { findButton (drums, "Clear")->triggerClick(); },
          [this] { return ! processor.zones.empty(); } },
        { "Clear All", "Clear All", [this] { addZone(); }, [this] { findButton (sampler, "Clear All")->triggerClick(); },
          [this] { return ! processor.zones.empty(); } },
    };
    const Answer keys[] = { { "Return", testing_support::pressReturnInFocusedWindow },
                            { "Escape", testing_support::pressEscapeInFocusedWindow } };

    // Returns the box only once it holds the keyboard focus, so the key goes to the box and not to
    // the editor behind it; a missing or wrongly titled box is recorded as a failure and gives
    // nullptr.
    const auto askAndWaitForTheKeys = [] (const Question& question) -> juce::AlertWindow* {
        question.ask();
        drainMessages();
        // SafePointer turns null if the box is deleted while the test waits on it.
        juce::Component::SafePointer<juce::AlertWindow> box (modalAlert());
        if (box == nullptr || box->getName() != question.title)
        {
            ADD_FAILURE() << "no box titled " << question.title << ": " << (box == nullptr ? juce::String ("none") : box->getName());
            return nullptr;
        }
        return settleUntil ([&box] { return box != nullptr && box->hasKeyboardFocus (true); }) ? box.getComponent() : nullptr;
    };

    for (const auto& question : questions)
    {
        SCOPED_TRACE (question.title);
        question.prepare();
        // Checks that prepare really put the thing in place; otherwise keeping it would prove
        // nothing.
        ASSERT_TRUE (question.intact());
        for (const auto& key : keys)
        {
            SCOPED_TRACE (key.name);
            juce::Component::SafePointer<juce::AlertWindow> box (askAndWaitForTheKeys (question));
            ASSERT_NE (box.getComponent(), nullptr) << "the question never took the keys";
            ASSERT_TRUE (key.press());
            // The box must close, and the thing must still be intact.
            EXPECT_TRUE (settleUntil ([&box] { return box == nullptr; })) << "the key left the box open";
            EXPECT_TRUE (question.intact());
        }

        // Asked a third time, and now answered by clicking the button labelled with the yes text.
        juce::Component::SafePointer<juce::AlertWindow> box (askAndWaitForTheKeys (question));
        ASSERT_NE (box.getComponent(), nullptr);
        findButton (*box, question.yes)->triggerClick();
        // Closing the box and losing the thing may each take turns of the message loop, so both
        // are awaited together.
        EXPECT_TRUE (settleUntil ([&] { return box == nullptr && ! question.intact(); })) << "the yes did not do it";
    }
}
