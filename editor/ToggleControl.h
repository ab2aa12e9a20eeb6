#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "editor/ControlLayout.h"
#include "editor/FollowedToggleAttachment.h"

// A table-built switch and its binding; the attachment is declared last so it is released before
// the button it drives. The caption label shows the switch's word only where a page has no room for
// it beside the tick box.
struct ToggleControl
{
    explicit ToggleControl (const ControlSpec& specToBuild) : spec (specToBuild), button (specToBuild.caption) {}

    const ControlSpec& spec;
    juce::ToggleButton button;
    juce::Label caption;
    std::unique_ptr<FollowedToggleAttachment> attachment;
};
