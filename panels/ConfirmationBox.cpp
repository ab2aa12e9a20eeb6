/*
 * Builds the framework's alert window with Return moved onto Cancel, shows it modally without
 * blocking, and runs a confirmed action from the modal callback. askDefaultCancel joins the
 * pieces. defaultCancelBox builds the box and whenConfirmed wraps the action. open then enters the
 * modal state and passes the box to FocusWhenShown.
 */
#include "panels/ConfirmationBox.h"

#include "editor/FocusWhenShown.h"

namespace ConfirmationBox
{
    namespace
    {
        // The box can outlive the panel that asked (the editor may close while it is up).
        juce::ModalComponentManager::Callback* whenConfirmed (juce::Component& owner, std::function<void()> action)
        {
            // The owner is held through a SafePointer, so a deleted owner turns the answer into a
            // no-op. Result 1 is the OK button's return value, which is the same ID
            // defaultCancelBox recognises in its loop.
            return juce::ModalCallbackFunction::create (
                [safeOwner = juce::Component::SafePointer<juce::Component> (&owner),
                 action = std::move (action)] (int result) {
                    if (result == 1 && safeOwner != nullptr)
                        action();
                });
        }
    }

    std::unique_ptr<juce::AlertWindow> defaultCancelBox (juce::Component* associated, juce::MessageBoxIconType icon,
                                                         const juce::String& title, const juce::String& message,
                                                         const juce::String& okText)
    {
        // With no associated component, the box comes from the default look and feel.
        auto& lookAndFeel = associated != nullptr ? associated->getLookAndFeel() : juce::LookAndFeel::getDefaultLookAndFeel();
        auto box = std::unique_ptr<juce::AlertWindow> (
            lookAndFeel.createAlertWindow (title, message, okText, "Cancel", {}, icon, 2, associated));
        // This walk strips the shortcuts from the OK button, whose command ID is 1, and gives
        // Return to every other button, here Cancel.
        for (auto* child : box->getChildren())
        {
            auto* button = dynamic_cast<juce::Button*> (child);
            if (button == nullptr)
                continue;
            if (button->getCommandID() == 1)
            {
                button->clearShortcuts();
                // A focused button takes Return for itself.
                button->setWantsKeyboardFocus (false);
            }
            else
            {
                button->addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
            }
        }
        return box;
    }

    void open (std::unique_ptr<juce::AlertWindow> box, juce::ModalComponentManager::Callback* whenAnswered)
    {
        // The focus the modal state asks for is lost when the window system does not show the window yet.
        box->enterModalState (true, whenAnswered, true);
        // release() hands the box over. The modal state, entered with delete-when-dismissed set to
        // true, deletes it once it is answered.
        FocusWhenShown::giveTo (*box.release());
    }

    void askDefaultCancel (juce::Component& owner, const juce::String& title, const juce::String& question,
                           const juce::String& confirmText, std::function<void()> action)
    {
        open (defaultCancelBox (&owner, juce::MessageBoxIconType::WarningIcon, title, question, confirmText),
              whenConfirmed (owner, std::move (action)));
    }
}
