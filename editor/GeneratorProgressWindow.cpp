/*
 * Narrows the alert window's modal block so that, outside the window itself, only the close button
 * of the top-level document window still receives events.
 */
#include "editor/GeneratorProgressWindow.h"

GeneratorProgressWindow::GeneratorProgressWindow()
    : juce::AlertWindow ("Generating presets", {}, juce::MessageBoxIconType::NoIcon)
{
}

bool GeneratorProgressWindow::canModalEventBeSentToComponent (const juce::Component* target)
{
    if (target == nullptr)
        return false;
    const auto* window = dynamic_cast<const juce::DocumentWindow*> (target->getTopLevelComponent());
    return window != nullptr && target == window->getCloseButton();
}
