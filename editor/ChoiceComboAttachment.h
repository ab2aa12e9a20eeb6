#pragma once

#include "editor/FollowedParameter.h"

// Binds a combo box to a choice parameter item by position: item 1 is choice 0, item 2 choice 1, and
// so on. A choice beyond the combo's items shows no item. (The framework's combo attachment spreads
// the items over the parameter's whole range instead, which picks wrong choices for a combo that
// offers only the first few of them.) Changes from other threads are shown once per frame
// (FollowedParameter).
class ChoiceComboAttachment : private juce::ComboBox::Listener
{
public:
    // Binds nothing when the tree has no parameter of that ID.
    ChoiceComboAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                           juce::ComboBox& combo, ParameterFollowers& followers);
    ~ChoiceComboAttachment() override;

private:
    void showChoice (float choice);
    void comboBoxChanged (juce::ComboBox*) override;

    juce::ComboBox& comboBox;
    std::unique_ptr<FollowedParameter> followed;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE (ChoiceComboAttachment)
};
