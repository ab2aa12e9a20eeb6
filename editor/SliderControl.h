#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "editor/ControlLayout.h"
#include "editor/FollowedSliderAttachment.h"

// A table-built slider (knob, fader, drawbar or strip slider) with its caption and its binding;
// the attachment is declared last so it is released before the slider it drives.
struct SliderControl
{
    explicit SliderControl (const ControlSpec& specToBuild) : spec (specToBuild) {}

    const ControlSpec& spec;
    juce::Slider slider;
    juce::Label caption;
    std::unique_ptr<FollowedSliderAttachment> attachment;
};
