#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// Asks the user before a destructive action, without blocking: the action runs later on the message
// thread only when the user confirms and the owning component still exists.
namespace ConfirmationBox
{
    // Return answers Cancel as Escape does: a reflexive key press must not be the one that destroys or
    // replaces something; the yes is a click.
    void askDefaultCancel (juce::Component& owner, const juce::String& title, const juce::String& question,
                           const juce::String& confirmText, std::function<void()> action);

    // The framework's own OK/Cancel box as the look and feel of the component it belongs to makes it (the
    // default look and feel's without one), with Return and Escape on Cancel.
    std::unique_ptr<juce::AlertWindow> defaultCancelBox (juce::Component* associated, juce::MessageBoxIconType icon,
                                                         const juce::String& title, const juce::String& message,
                                                         const juce::String& okText);

    // Puts up a box built by the caller as a modal window that answers its keys from the moment it is on the
    // screen, before any click into it; the box deletes itself once answered.
    void open (std::unique_ptr<juce::AlertWindow> box, juce::ModalComponentManager::Callback* whenAnswered);
}
