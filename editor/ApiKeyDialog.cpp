#include "editor/ApiKeyDialog.h"

#include "editor/FocusWhenShown.h"
#include "presets/ApiKeyFile.h"

#include <memory>

void ApiKeyDialog::show (std::function<void (Outcome)> onClosed)
{
    auto dialog = std::make_shared<juce::AlertWindow> (
        "Claude API Key",
        "Enter your Anthropic API key to enable AI preset generation.\n"
        "Keys are issued in the Anthropic Console: console.anthropic.com",
        juce::MessageBoxIconType::NoIcon);
    // Masked: the key is a secret and never shown in clear.
    dialog->addTextEditor (keyEditorName, ApiKeyFile::loadApiKey(), "API Key:", true);
    dialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The completion owns the dialog, which is freed with it once the dialog is closed.
    auto completion = [dialog, onClosed = std::move (onClosed)] (int result) {
        onClosed (saveEnteredKey (result, dialog->getTextEditorContents (keyEditorName)));
    };
    dialog->enterModalState (true, juce::ModalCallbackFunction::create (std::move (completion)), false);
    FocusWhenShown::giveTo (*dialog->getTextEditor (keyEditorName));
}

ApiKeyDialog::Outcome ApiKeyDialog::saveEnteredKey (int result, const juce::String& enteredKey)
{
    const auto key = enteredKey.trim();
    if (result != 1 || key.isEmpty())
        return std::nullopt;
    return ApiKeyFile::saveApiKey (key);
}
