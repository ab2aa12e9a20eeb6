#include "editor/FocusWhenShown.h"

#include "platform/KeyboardFocus.h"

void FocusWhenShown::giveTo (juce::Component& target)
{
    if (Platform::KeyboardFocus::isHeldElsewhere())
        return;
    auto asking = std::unique_ptr<FocusWhenShown> (new FocusWhenShown (target));
    if (asking->tryToFocus())
        return;
    // It owns itself from here and goes in its own callback.
    asking.release()->startTimer (retryMilliseconds);
}

FocusWhenShown::FocusWhenShown (juce::Component& targetToFocus) : target (&targetToFocus)
{
}

void FocusWhenShown::timerCallback()
{
    if (target == nullptr || Platform::KeyboardFocus::isHeldElsewhere() || tryToFocus() || --ticksLeft <= 0)
        delete this;
}

bool FocusWhenShown::tryToFocus()
{
    if (! target->isShowing())
        return false;
    // A component that does not want the focus itself hands it to its default child.
    if (! target->hasKeyboardFocus (true))
        target->grabKeyboardFocus();
    if (! target->hasKeyboardFocus (true))
        return false;
    if (auto* field = dynamic_cast<juce::TextEditor*> (target.getComponent()))
        field->selectAll();
    return true;
}
