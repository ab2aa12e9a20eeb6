#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class ParameterFollowers;

// One control's hold on its parameter, in both directions.
//
// The control shows a change made on the message thread (a preset, the control itself, a host that
// sets values on its own UI thread) at once. A change made on any other thread (the host's
// automation, the audio thread) only leaves the parameter's new value behind: the editor's next
// frame (ParameterFollowers::showChangedValues) shows whatever value the parameter holds then. So
// dense automation costs the message thread at most one update per control and frame, and never a
// posted message per change, which a host's run loop would have to work through before anything else.
//
// User edits reach the host as the framework's attachments send them: one gesture per drag or click.
class FollowedParameter : private juce::AudioProcessorParameter::Listener
{
public:
    // showValue receives the parameter's value in its own range; it must not send the value back.
    FollowedParameter (juce::RangedAudioParameter& parameter, ParameterFollowers& followers,
                       std::function<void (float)> showValue);
    ~FollowedParameter() override;

    // Shows the value the parameter holds now.
    void showCurrentValue();
    // Shows the parameter's value when it is not the one last shown (message thread).
    void showIfChanged();

    void beginGesture();
    void setValueAsPartOfGesture (float newValue);
    void endGesture();
    void setValueAsCompleteGesture (float newValue);

    juce::RangedAudioParameter& getParameter() const noexcept { return parameter; }

private:
    void parameterValueChanged (int, float newNormalisedValue) override;
    void parameterGestureChanged (int, bool) override {}
    void show (float normalisedValue);
    void sendIfChanged (float newValue, bool asCompleteGesture);

    juce::RangedAudioParameter& parameter;
    ParameterFollowers& followers;
    std::function<void (float)> showValue;
    // Normalised; read and written on the message thread only.
    float shownValue = -1.0f;

    JUCE_DECLARE_NON_COPYABLE (FollowedParameter)
};
