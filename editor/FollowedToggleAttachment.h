#pragma once

#include "editor/FollowedParameter.h"

// Binds a toggle button to a parameter as the framework's button attachment does (on at 0.5 and
// above, one gesture per click), but the button follows changes from other threads once per frame
// (FollowedParameter).
class FollowedToggleAttachment : private juce::Button::Listener
{
public:
    FollowedToggleAttachment (juce::RangedAudioParameter& parameter, juce::Button& button, ParameterFollowers& followers);
    ~FollowedToggleAttachment() override;

private:
    void showValue (float value);
    void buttonClicked (juce::Button*) override;

    juce::Button& button;
    FollowedParameter followed;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE (FollowedToggleAttachment)
};
