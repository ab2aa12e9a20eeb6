/*
 * Tries for the focus once straight away. Only if that fails does a self-owning object start a
 * timer that retries until the field holds the focus, the field is deleted, or 250 ticks (5000 /
 * 20 ms) run out.
 */
#include "editor/TextFieldFocus.h"

void TextFieldFocus::giveTo (juce::TextEditor& field)
{
    auto asking = std::unique_ptr<TextFieldFocus> (new TextFieldFocus (field));
    if (asking->tryToFocus())
        return;
    // It owns itself from here and goes in its own callback.
    asking.release()->startTimer (retryMilliseconds);
}

TextFieldFocus::TextFieldFocus (juce::TextEditor& fieldToFocus) : field (&fieldToFocus)
{
}

void TextFieldFocus::timerCallback()
{
    // The SafePointer turns null once the field is deleted; the countdown only moves after a
    // failed try.
    if (field == nullptr || tryToFocus() || --ticksLeft <= 0)
        delete this;
}

bool TextFieldFocus::tryToFocus()
{
    if (! field->isShowing())
        return false;
    if (! field->hasKeyboardFocus (false))
        field->grabKeyboardFocus();
    if (! field->hasKeyboardFocus (false))
        return false;
    field->selectAll();
    return true;
}
