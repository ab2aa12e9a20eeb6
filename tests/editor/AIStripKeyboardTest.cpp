#include "editor/AmbrelEditor.h"
#include "editor/EditorProbe.h"
#include "engine/processor/AmbrelProcessor.h"
#include "presets/ApiKeyFile.h"
#include "support/LocalHttpServer.h"
#include "support/MessagePump.h"
#include "support/OtherProgramWindow.h"
#include "support/PresetFolders.h"
#include "support/ScopedEnvironment.h"
#include "support/Snapshot.h"
#include "support/XKeyboard.h"

#include <gtest/gtest.h>

using namespace editor_probe;

// The user presses AI Generate and goes on typing in another program; the key is refused meanwhile.
// Keys typed for that program stay there and never become the key, through the X server's keyboard
// focus as a user's keys would. The test holds the focus of its display, so it runs on one of its own.
namespace
{
    const juce::Rectangle<int> promptBounds { 972, 832, 180, 28 };
    const juce::Rectangle<int> statusBounds { 972, 862, 288, 14 };
    const juce::String changeKey = juce::String::fromUTF8 ("Change key\xe2\x80\xa6");

    bool settleUntil (const std::function<bool()>& condition)
    {
        return pumpMessagesUntil (condition, 20000);
    }

    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    bool typeWords (const juce::String& words)
    {
        for (const auto& word : juce::StringArray::fromTokens (words, " ", {}))
        {
            if (! testing_support::typeIntoFocusedWindow (word + " "))
                return false;
            pumpMessagesFor (20);
        }
        return true;
    }

    class AIStripKeyboardTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (ApiKeyFile::saveApiKey ("sk-stored"));
            editor = std::make_unique<AmbrelEditor> (processor);
            ASSERT_TRUE (showInAWindowOfItsOwn (*editor));
            ASSERT_TRUE (other.isOpen());
        }

        void TearDown() override
        {
            closeEveryModal();
            editor.reset();
        }

        testing_support::FreshDataHome home;
        LocalHttpServer server;
        testing_support::ScopedEnvironment endpointVariable { "AMBREL_AI_ENDPOINT", server.baseUrl().toRawUTF8() };
        AmbrelProcessor processor;
        std::unique_ptr<AmbrelEditor> editor;
        testing_support::OtherProgramWindow other;
    };
}

TEST_F (AIStripKeyboardTest, ARefusedKeyLeavesTheKeysWithTheProgramTheUserTypesIn)
{
    LocalHttpServer::Reply refused { 401, "{\"type\":\"error\",\"error\":{\"type\":\"authentication_error\"}}" };
    refused.heldUntilReleased = true;
    server.setReply (refused);
    findAt<juce::TextEditor> (*editor, promptBounds)->setText ("warm pad");
    findButton (*editor, "AI Generate")->triggerClick();
    ASSERT_TRUE (settleUntil ([this] { return server.requests().size() == 1; }));

    other.takeFocus();
    ASSERT_TRUE (other.holdsFocus());
    const auto keyFile = ApiKeyFile::getApiKeyFile();
    const auto keyBefore = bytesOf (keyFile);
    ASSERT_TRUE (typeWords ("one two three four five"));
    server.release();
    auto* status = findAt<juce::Label> (*editor, statusBounds);
    ASSERT_TRUE (settleUntil ([status] { return status->getText() == "The API key was refused"; }));
    ASSERT_TRUE (typeWords ("six seven eight nine ten"));
    ASSERT_TRUE (testing_support::pressReturnInFocusedWindow());
    // Time for a window that would take the keys to show and ask for them.
    pumpMessagesFor (500);

    EXPECT_TRUE (other.holdsFocus());
    EXPECT_EQ (other.typed(), "one two three four five six seven eight nine ten \n");
    EXPECT_EQ (modalAlert(), nullptr);
    EXPECT_EQ (bytesOf (keyFile), keyBefore);
    juce::Button* offer = nullptr;
    for (auto* link : findAll<juce::HyperlinkButton> (*editor))
        if (link->getButtonText() == changeKey)
            offer = link;
    ASSERT_NE (offer, nullptr);
    EXPECT_TRUE (offer->isShowing());
    EXPECT_TRUE (writeSnapshot (snapshot (*editor).getClippedImage ({ 940, 790, 340, 110 }), "ai-strip-key-refused.png"));

    // The user comes back and asks for the key dialog: it takes the typing at once.
    other.moveFocusTo ((unsigned long) (juce::pointer_sized_uint) editor->getPeer()->getNativeHandle());
    offer->triggerClick();
    ASSERT_TRUE (settleUntil ([] {
        auto* dialog = modalAlert();
        auto* field = dialog != nullptr ? dialog->getTextEditor ("key") : nullptr;
        return field != nullptr && field->hasKeyboardFocus (false);
    })) << "the key dialog never took the keys";
    ASSERT_TRUE (testing_support::typeIntoFocusedWindow ("sk-new"));
    ASSERT_TRUE (testing_support::pressReturnInFocusedWindow());
    EXPECT_TRUE (settleUntil ([] { return ApiKeyFile::loadApiKey() == "sk-new"; }));
    EXPECT_TRUE (settleUntil ([status] { return status->getText() == "API key saved"; }));
    EXPECT_FALSE (offer->isVisible());
}
