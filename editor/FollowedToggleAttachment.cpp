/*
 * Ties a button's toggle state to a parameter both ways: each value the follower shows sets the
 * button, and each click writes 1 or 0 back as one complete gesture.
 */
#include "editor/FollowedToggleAttachment.h"

FollowedToggleAttachment::FollowedToggleAttachment (juce::RangedAudioParameter& parameter, juce::Button& buttonToBind,
                                                    ParameterFollowers& followers)
    : button (buttonToBind), followed (parameter, followers, [this] (float value) { showValue (value); })
{
    followed.showCurrentValue();
    button.addListener (this);
}

FollowedToggleAttachment::~FollowedToggleAttachment()
{
    button.removeListener (this);
}

void FollowedToggleAttachment::showValue (float value)
{
    // The synchronous notification reaches buttonClicked inside this scope, where the flag keeps a
    // shown value from being written back as a new gesture.
    const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);
    button.setToggleState (value >= 0.5f, juce::sendNotificationSync);
}

void FollowedToggleAttachment::buttonClicked (juce::Button*)
{
    if (! ignoreCallbacks)
        followed.setValueAsCompleteGesture (button.getToggleState() ? 1.0f : 0.0f);
}
