#include "panels/ConfirmationBox.h"

#include "editor/FocusWhenShown.h"

namespace ConfirmationBox
{
    namespace
    {
        // The box can outlive the panel that asked (the editor may close while it is up).
        juce::ModalComponentManager::Callback* whenConfirmed (juce::Component& owner, std::function<void()> action)
        {
            return juce::ModalCallbackFunction::create (
                [safeOwner = juce::Component::SafePointer<juce::Component> (&owner),
                 action = std::move (action)] (int result) {
                    if (result == 1 && safeOwner != nullptr)
                        action();
                });
        }
    }

    std::unique_ptr<juce::AlertWindow> okCancelBox (juce::Component* associated, juce::MessageBoxIconType icon,
                                                    const juce::String& title, const juce::String& message,
                                                    const juce::String& okText)
    {
        auto& lookAndFeel = associated != nullptr ? associated->getLookAndFeel() : juce::LookAndFeel::getDefaultLookAndFeel();
        return std::unique_ptr<juce::AlertWindow> (
            lookAndFeel.createAlertWindow (title, message, okText, "Cancel", {}, icon, 2, associated));
    }

    void open (std::unique_ptr<juce::AlertWindow> box, juce::ModalComponentManager::Callback* whenAnswered)
    {
        // The focus the modal state asks for is lost when the window system does not show the window yet.
        box->enterModalState (true, whenAnswered, true);
        FocusWhenShown::giveTo (*box.release());
    }

    void ask (juce::Component& owner, const juce::String& title, const juce::String& question,
              const juce::String& confirmText, std::function<void()> action)
    {
        open (okCancelBox (&owner, juce::MessageBoxIconType::WarningIcon, title, question, confirmText),
              whenConfirmed (owner, std::move (action)));
    }

    void askDefaultCancel (juce::Component& owner, const juce::String& title, const juce::String& question,
                           const juce::String& confirmText, std::function<void()> action)
    {
        // Built as the framework builds the box above, but with both keys on Cancel.
        auto box = std::make_unique<juce::AlertWindow> (title, question, juce::MessageBoxIconType::WarningIcon, &owner);
        box->addButton (confirmText, 1);
        box->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
        // A focused button takes Return for itself.
        for (auto* child : box->getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getCommandID() == 1)
                button->setWantsKeyboardFocus (false);
        open (std::move (box), whenConfirmed (owner, std::move (action)));
    }
}
