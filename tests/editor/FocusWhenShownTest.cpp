#include "editor/AmbrelEditor.h"
#include "editor/EditorProbe.h"
#include "engine/processor/AmbrelProcessor.h"
#include "support/DeferredMapping.h"
#include "support/MessagePump.h"
#include "support/OtherProgramWindow.h"
#include "support/PresetFolders.h"
#include "support/XKeyboard.h"

#include <gtest/gtest.h>

// A dialog takes the keyboard only while the keys go to the program: a user who went to another program
// before the dialog showed (a window manager may show it some frames late) keeps typing there. The test
// holds the focus of its display and stands in for its window manager, so it runs on a display of its own.
namespace
{
    struct WhenTheUserLeft
    {
        const char* name;
        bool beforeTheDialogWasAskedFor;
    };
}

TEST (FocusWhenShownTest, ADialogShownAfterTheUserWentToAnotherProgramLeavesItTheKeys)
{
    testing_support::FreshDataHome home;
    AmbrelProcessor processor;
    AmbrelEditor editor (processor);
    ASSERT_TRUE (editor_probe::showInAWindowOfItsOwn (editor));
    testing_support::OtherProgramWindow other;
    ASSERT_TRUE (other.isOpen());
    const auto editorWindow = (unsigned long) (juce::pointer_sized_uint) editor.getPeer()->getNativeHandle();

    const WhenTheUserLeft cases[] = { { "while the dialog was on its way", false }, { "before it opened", true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        other.moveFocusTo (editorWindow);
        testing_support::DeferredMapping windowManager;
        ASSERT_TRUE (windowManager.isActive()) << "another client manages the display's windows";
        if (c.beforeTheDialogWasAskedFor)
            other.takeFocus();
        editor_probe::findButton (editor, "Save")->triggerClick();
        drainMessages();
        juce::Component::SafePointer<juce::AlertWindow> dialog (editor_probe::modalAlert());
        ASSERT_NE (dialog.getComponent(), nullptr);
        const auto prefilled = dialog->getTextEditorContents ("name");
        pumpMessagesFor (100);
        other.takeFocus();

        ASSERT_TRUE (pumpMessagesUntil ([&] {
            windowManager.serve();
            return dialog != nullptr && dialog->isShowing();
        }, 20000));
        // Time for the dialog to ask for the keys, as it would were they its to take.
        for (int turn = 0; turn < 10; ++turn)
        {
            windowManager.serve();
            pumpMessagesFor (30);
        }
        EXPECT_TRUE (other.holdsFocus());
        ASSERT_TRUE (testing_support::typeIntoFocusedWindow ("elsewhere"));
        pumpMessagesFor (50);
        EXPECT_TRUE (other.typed().endsWith ("elsewhere"));
        EXPECT_EQ (dialog->getTextEditorContents ("name"), prefilled);
        dialog->exitModalState (0);
        drainMessages();
    }
}
