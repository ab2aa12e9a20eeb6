#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Asks the user before a destructive action, without blocking: the action runs later on the message
// thread only when the user confirms and the owning component still exists.
namespace ConfirmationBox
{
    void ask (juce::Component& owner, const juce::String& title, const juce::String& question,
              const juce::String& confirmText, std::function<void()> action);
}
