#pragma once

#include "editor/FollowedParameter.h"

// Binds a slider to a parameter as the framework's slider attachment does (the parameter's range,
// text, default on double-click, one gesture per drag), but the slider follows changes from other
// threads once per frame (FollowedParameter).
class FollowedSliderAttachment : private juce::Slider::Listener
{
public:
    FollowedSliderAttachment (juce::RangedAudioParameter& parameter, juce::Slider& slider, ParameterFollowers& followers);
    ~FollowedSliderAttachment() override;

private:
    void showValue (float value);
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override { followed.beginGesture(); }
    void sliderDragEnded (juce::Slider*) override { followed.endGesture(); }

    juce::Slider& slider;
    FollowedParameter followed;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE (FollowedSliderAttachment)
};
