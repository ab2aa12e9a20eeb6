/*
 * Opens each text dialog in a real window and checks that keys typed straight away land in its
 * named field, replacing the prefilled text. Each case waits until the modal alert shows and its
 * field has focus with all text selected, then types through the X keyboard helpers. It then waits
 * until the input has an effect on presets, the key file or the open dialog. The cases share one
 * processor and must run in order: Edit renames "Pad - Soft" to "Pad - Renamed", and Save expects
 * that name prefilled.
 */
#include "editor/AmbrelEditor.h"
#include "editor/ApiKeyDialog.h"
#include "editor/EditorProbe.h"
#include "engine/processor/AmbrelProcessor.h"
#include "presets/ApiKeyFile.h"
#include "support/MessagePump.h"
#include "support/PresetFolders.h"
#include "support/Snapshot.h"
#include "support/XKeyboard.h"

#include <gtest/gtest.h>

using namespace editor_probe;

// What the user types straight after a dialog opens goes into its field, replacing the prefilled text,
// through the X server's keyboard focus as a user's keys would. These tests hold the focus of their
// display, so each runs on a display of its own.
namespace
{
    // Pumps messages until the condition holds, with a limit of 20000 passed to pumpMessagesUntil;
    // false means the limit ran out first.
    bool settleUntil (const std::function<bool()>& condition)
    {
        return pumpMessagesUntil (condition, 20000);
    }

    // The dialog's field holds the keys with all of its text selected.
    bool takesTheKeys (juce::TextEditor& field)
    {
        // A selection from 0 to the total length means the first typed key replaces the prefill
        // rather than appending to it; an empty focused field also passes.
        const auto selected = field.getHighlightedRegion();
        return field.hasKeyboardFocus (false) && selected.getStart() == 0 && selected.getEnd() == field.getTotalNumChars();
    }

    struct DialogCase
    {
        const char* dialog;
        std::function<void (AmbrelEditor&)> open;
        const char* field;
        const char* prefilled;
        // Typed after the field shows; "\t" presses Tab, "\n" Return.
        std::vector<juce::String> keys;
        // Gets the modal alert current at check time, which is null once Return has closed the
        // dialog.
        std::function<bool (AmbrelProcessor&, juce::AlertWindow*)> typedArrived;
    };

    // The test reads a false result as no window holding the keyboard focus.
    bool send (const juce::String& key)
    {
        if (key == "\t")
            return testing_support::pressTabInFocusedWindow();
        if (key == "\n")
            return testing_support::pressReturnInFocusedWindow();
        return testing_support::typeIntoFocusedWindow (key);
    }

    const juce::String promptWords = "warm pad";

    std::vector<DialogCase> dialogCases()
    {
        const auto click = [] (const char* button) {
            return [button] (AmbrelEditor& editor) { findButton (editor, button)->triggerClick(); };
        };
        return {
            { "Edit", click ("Edit"), "name", "Soft", { "Renamed", "\n" },
              [] (AmbrelProcessor& p, juce::AlertWindow*) { return p.presetManager.presetFileExists ("Pad - Renamed"); } },
            { "Save", click ("Save"), "name", "Pad - Renamed", { "Typed Name", "\n" },
              [] (AmbrelProcessor& p, juce::AlertWindow*) {
                  // Checking the renamed preset too shows that Save wrote a new file instead of
                  // renaming the selected one.
                  return p.presetManager.presetFileExists ("Typed Name") && p.presetManager.presetFileExists ("Pad - Renamed");
              } },
            { "Generate", click ("Generate"), "count", "200", { "7", "\t", "dark" },
              [] (AmbrelProcessor&, juce::AlertWindow* window) {
                  // No Return is sent here, so the dialog must still be open; Tab has to move
                  // focus from the count field to the vibe field.
                  return window != nullptr && window->getTextEditorContents ("count") == "7"
                         && window->getTextEditorContents ("vibe") == "dark";
              } },
            { "API key", [] (AmbrelEditor&) { ApiKeyDialog::show ([] (ApiKeyDialog::Outcome) {}); }, ApiKeyDialog::keyEditorName,
              "sk-refused", { "sk-new", "\n" }, [] (AmbrelProcessor&, juce::AlertWindow*) { return ApiKeyFile::loadApiKey() == "sk-new"; } },
        };
    }

    class TextDialogFocusTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Gives the key dialog an existing key to prefill.
            ASSERT_TRUE (ApiKeyFile::saveApiKey ("sk-refused"));
            // Gives Edit a selected preset whose name part, "Soft", it prefills; this must happen
            // before the editor is built.
            ASSERT_TRUE (processor.presetManager.savePreset ("Pad - Soft"));
            editor = std::make_unique<AmbrelEditor> (processor);
            // A window of its own is needed for the X server to hand it the keyboard focus.
            ASSERT_TRUE (showInAWindowOfItsOwn (*editor));
        }

        void TearDown() override
        {
            // Modals are closed before the editor they belong to is destroyed.
            closeEveryModal();
            editor.reset();
        }

        // Declared first, so it is built before the processor and destroyed after it.
        testing_support::FreshDataHome home;
        AmbrelProcessor processor;
        std::unique_ptr<AmbrelEditor> editor;
    };
}

TEST_F (TextDialogFocusTest, WhatIsTypedStraightAfterADialogOpensReplacesItsPrefilledText)
{
    for (const auto& c : dialogCases())
    {
        SCOPED_TRACE (c.dialog);
        c.open (*editor);
        ASSERT_TRUE (settleUntil ([] { return modalAlert() != nullptr && modalAlert()->isShowing(); }));
        auto* dialog = modalAlert();
        auto& field = *dialog->getTextEditor (c.field);
        EXPECT_EQ (field.getText(), c.prefilled);
        // Typing before the field holds focus with everything selected would send keys elsewhere
        // or append them to the prefill.
        ASSERT_TRUE (settleUntil ([&field] { return takesTheKeys (field); })) << "the field never took the keys";
        if (juce::String (c.dialog) == "Save")
        {
            EXPECT_NE (testing_support::saveSnapshot (dialog->createComponentSnapshot (dialog->getLocalBounds()),
                                                      "save-dialog-takes-the-keys.png"),
                       juce::File());
        }

        for (const auto& key : c.keys)
        {
            ASSERT_TRUE (send (key)) << "no window holds the keyboard focus";
            // The short pump lets each key be handled before the next one is sent.
            pumpMessagesFor (50);
        }
        EXPECT_TRUE (settleUntil ([&] { return c.typedArrived (processor, modalAlert()); }));
        // Closes whatever is left so the next case finds no modal already open.
        closeEveryModal();
    }
}
