#include "panels/ConfirmationBox.h"

namespace ConfirmationBox
{
    void ask (juce::Component& owner, const juce::String& title, const juce::String& question,
              const juce::String& confirmText, std::function<void()> action)
    {
        // The box can outlive the panel that asked (the editor may close while it is up).
        auto* callback = juce::ModalCallbackFunction::create (
            [safeOwner = juce::Component::SafePointer<juce::Component> (&owner),
             action = std::move (action)] (int result) {
                if (result == 1 && safeOwner != nullptr)
                    action();
            });

        juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon, title, question, confirmText,
                                            "Cancel", &owner, callback);
    }
}
