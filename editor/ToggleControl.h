#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "editor/ControlLayout.h"

// A table-built switch and its binding; the attachment is declared last so it is released before
// the button it drives.
struct ToggleControl
{
    explicit ToggleControl (const ControlSpec& specToBuild) : spec (specToBuild), button (specToBuild.caption) {}

    const ControlSpec& spec;
    juce::ToggleButton button;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;
};
