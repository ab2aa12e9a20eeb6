#include "panels/ConfirmationBox.h"
#include "panels/PanelTestSupport.h"
#include "support/DeferredMapping.h"
#include "support/MessagePump.h"
#include "support/XKeyboard.h"

#include <gtest/gtest.h>

// A key pressed straight after a confirmation box shows reaches the box, through the X server's keyboard
// focus as a user's key would, without a click into it first, also when the box's window is shown only
// after the program asked for its focus, as under a window manager. These tests hold the focus of their
// display and stand in for its window manager, so each runs on a display of its own.
namespace
{
    struct KeyCase
    {
        const char* name;
        bool (*press)();
    };

    // A question whose yes destroys or replaces keeps everything on either key.
    const KeyCase keyCases[] = {
        { "Return", testing_support::pressReturnInFocusedWindow },
        { "Escape", testing_support::pressEscapeInFocusedWindow },
    };

    bool settleUntil (const std::function<bool()>& condition)
    {
        return pumpMessagesUntil (condition, 20000);
    }

    void closeEveryBox()
    {
        while (auto* modal = juce::Component::getCurrentlyModalComponent())
        {
            modal->exitModalState (0);
            drainMessages();
        }
    }

    class ConfirmationBoxKeysTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            owner.setBounds (0, 0, 640, 480);
            owner.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
            owner.setVisible (true);
            ASSERT_TRUE (settleUntil ([this] { return owner.isShowing(); }));
        }

        void TearDown() override { closeEveryBox(); }

        juce::Component owner;
    };
}

TEST_F (ConfirmationBoxKeysTest, AKeyPressedStraightAfterTheBoxOpensAnswersIt)
{
    for (const auto& c : keyCases)
    {
        SCOPED_TRACE (c.name);
        testing_support::DeferredMapping windowManager;
        ASSERT_TRUE (windowManager.isActive()) << "another client manages the display's windows";
        bool confirmed = false;
        ConfirmationBox::askDefaultCancel (owner, "Replace presets?", "Replace the presets?", "Replace", [&confirmed] { confirmed = true; });
        juce::Component::SafePointer<juce::AlertWindow> box (panel_testing::currentAlert());
        ASSERT_NE (box.getComponent(), nullptr);
        ASSERT_TRUE (settleUntil ([&] {
            windowManager.serve();
            return box != nullptr && box->hasKeyboardFocus (true);
        })) << "the box never took the keys";

        ASSERT_TRUE (c.press()) << "no window holds the keyboard focus";
        EXPECT_TRUE (settleUntil ([&box] { return box == nullptr; })) << "the key left the box open";
        EXPECT_FALSE (confirmed);
        closeEveryBox();
    }
}
