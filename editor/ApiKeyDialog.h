#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

// "Claude API Key": a window of its own with a masked field pre-filled with the stored key, "Save"
// and "Cancel". It may outlive the editor that opened it; the key is stored all the same.
class ApiKeyDialog
{
public:
    static constexpr const char* keyEditorName = "key";

    // Nothing when nothing was written (Cancel, a blank key); else the save's result, whose failure says
    // why the key was not stored (a control character in it, a full or read-only disk).
    using Outcome = std::optional<juce::Result>;

    // Opens the dialog modally without blocking; onClosed hears what became of the key.
    static void show (std::function<void (Outcome)> onClosed);

    // "Save" (result 1) stores the trimmed key; "Cancel" or a blank key writes nothing, a key with
    // a control character is refused.
    static Outcome saveEnteredKey (int result, const juce::String& enteredKey);
};
