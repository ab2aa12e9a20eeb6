#pragma once

#include "editor/ChoiceComboAttachment.h"
#include "editor/ControlLayout.h"

// A table-built choice combo with its caption and its binding; the attachment is declared last so
// it is released before the combo it drives.
struct ComboControl
{
    explicit ComboControl (const ControlSpec& specToBuild) : spec (specToBuild) {}

    const ControlSpec& spec;
    juce::ComboBox combo;
    juce::Label caption;
    std::unique_ptr<ChoiceComboAttachment> attachment;
};
