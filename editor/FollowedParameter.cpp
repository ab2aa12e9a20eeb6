/*
 * Keeps one control and its parameter in step. It joins the followers list and the parameter's
 * listeners on construction and leaves both in reverse order on destruction. Values are shown in
 * the parameter's own range, and edits are sent as normalised values unless they equal the value
 * held.
 */
#include "editor/FollowedParameter.h"
#include "editor/ParameterFollowers.h"

FollowedParameter::FollowedParameter (juce::RangedAudioParameter& parameterToFollow, ParameterFollowers& followersToJoin,
                                      std::function<void (float)> showValueCallback)
    : parameter (parameterToFollow), followers (followersToJoin), showValue (std::move (showValueCallback))
{
    followers.add (*this);
    parameter.addListener (this);
}

FollowedParameter::~FollowedParameter()
{
    parameter.removeListener (this);
    followers.remove (*this);
}

void FollowedParameter::showCurrentValue()
{
    show (parameter.getValue());
}

void FollowedParameter::showIfChanged()
{
    // Compares normalised values; the starting -1 lies outside 0..1, so the first call shows the
    // value.
    if (const auto value = parameter.getValue(); value != shownValue)
        show (value);
}

void FollowedParameter::parameterValueChanged (int, float newNormalisedValue)
{
    // Any other thread leaves the value for the next frame: nothing is posted, nothing waits.
    if (juce::MessageManager::existsAndIsCurrentThread())
        show (newNormalisedValue);
}

void FollowedParameter::show (float normalisedValue)
{
    shownValue = normalisedValue;
    if (showValue != nullptr)
        showValue (parameter.convertFrom0to1 (normalisedValue));
}

void FollowedParameter::beginGesture()
{
    parameter.beginChangeGesture();
}

void FollowedParameter::setValueAsPartOfGesture (float newValue)
{
    sendIfChanged (newValue, false);
}

void FollowedParameter::endGesture()
{
    parameter.endChangeGesture();
}

void FollowedParameter::setValueAsCompleteGesture (float newValue)
{
    sendIfChanged (newValue, true);
}

void FollowedParameter::sendIfChanged (float newValue, bool asCompleteGesture)
{
    const auto normalised = parameter.convertTo0to1 (newValue);
    // An edit to the value already held sends nothing, not even an empty gesture.
    if (parameter.getValue() == normalised)
        return;

    // A complete gesture wraps its one change in its own begin and end; a part of a gesture relies
    // on the caller's beginGesture and endGesture.
    if (asCompleteGesture)
        parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    if (asCompleteGesture)
        parameter.endChangeGesture();
}
