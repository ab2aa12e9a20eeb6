/*
 * Binds a slider to a parameter through a FollowedParameter. The constructor copies the
 * parameter's text conversion, default and range onto the slider, shows the current value, then
 * starts listening. Parameter changes reach the slider through showValue under a guard, and slider
 * moves reach the parameter within the drag's gesture.
 */
#include "editor/FollowedSliderAttachment.h"

namespace
{
    // The slider's range is the parameter's, skew and snapping included, at whatever ends the slider
    // is given.
    juce::NormalisableRange<double> sliderRangeOf (const juce::RangedAudioParameter& parameter)
    {
        auto range = parameter.getNormalisableRange();
        juce::NormalisableRange<double> sliderRange {
            (double) range.start, (double) range.end,
            [range] (double start, double end, double normalised) mutable {
                // Each function swaps the slider's ends into its copy of the parameter's range, so
                // other ends still map with the parameter's skew and snapping.
                range.start = (float) start;
                range.end = (float) end;
                return (double) range.convertFrom0to1 ((float) normalised);
            },
            [range] (double start, double end, double value) mutable {
                range.start = (float) start;
                range.end = (float) end;
                return (double) range.convertTo0to1 ((float) value);
            },
            [range] (double start, double end, double value) mutable {
                range.start = (float) start;
                range.end = (float) end;
                return (double) range.snapToLegalValue ((float) value);
            }
        };
        sliderRange.interval = range.interval;
        sliderRange.skew = range.skew;
        sliderRange.symmetricSkew = range.symmetricSkew;
        return sliderRange;
    }
}

FollowedSliderAttachment::FollowedSliderAttachment (juce::RangedAudioParameter& parameter, juce::Slider& sliderToBind,
                                                    ParameterFollowers& followers)
    : slider (sliderToBind), followed (parameter, followers, [this] (float value) { showValue (value); })
{
    slider.valueFromTextFunction = [&parameter] (const juce::String& text) {
        return (double) parameter.convertFrom0to1 (parameter.getValueForText (text));
    };
    slider.textFromValueFunction = [&parameter] (double value) {
        return parameter.getText (parameter.convertTo0to1 ((float) value), 0);
    };
    // The default is stored normalised, so it is converted to the parameter's own range for the
    // slider.
    slider.setDoubleClickReturnValue (true, parameter.convertFrom0to1 (parameter.getDefaultValue()));
    slider.setNormalisableRange (sliderRangeOf (parameter));

    followed.showCurrentValue();
    // Run before the listener is added, so the slider's hook sees the first value and nothing is
    // sent back.
    slider.valueChanged();
    slider.addListener (this);
}

FollowedSliderAttachment::~FollowedSliderAttachment()
{
    slider.removeListener (this);
}

void FollowedSliderAttachment::showValue (float value)
{
    // The guard spans the synchronous notification, so sliderValueChanged ignores this change and
    // the shown value is not sent back.
    const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);
    slider.setValue (value, juce::sendNotificationSync);
}

void FollowedSliderAttachment::sliderValueChanged (juce::Slider*)
{
    // Goes through sendIfChanged, so a move to the value the parameter already holds sends
    // nothing.
    if (! ignoreCallbacks)
        followed.setValueAsPartOfGesture ((float) slider.getValue());
}
