/*
 * Keeps a combo box and a choice parameter in step both ways. FollowedParameter calls showChoice
 * with the parameter's value, and showChoice selects the item at that position. A user's pick goes
 * back through comboBoxChanged as one complete gesture. ignoreCallbacks is set only while
 * showChoice selects, so that selection is not written back to the parameter.
 */
#include "editor/ChoiceComboAttachment.h"

ChoiceComboAttachment::ChoiceComboAttachment (juce::AudioProcessorValueTreeState& state,
                                              const juce::String& parameterId, juce::ComboBox& combo,
                                              ParameterFollowers& followers)
    : comboBox (combo)
{
    auto* parameter = state.getParameter (parameterId);
    if (parameter == nullptr)
        return;

    followed = std::make_unique<FollowedParameter> (*parameter, followers, [this] (float choice) { showChoice (choice); });
    followed->showCurrentValue();
    comboBox.addListener (this);
}

ChoiceComboAttachment::~ChoiceComboAttachment()
{
    comboBox.removeListener (this);
}

void ChoiceComboAttachment::showChoice (float choice)
{
    // Rounds the float, so 2.4 selects index 2. An index that is already selected returns before
    // any notification is sent.
    const int index = juce::roundToInt (choice);
    if (index == comboBox.getSelectedItemIndex())
        return;

    // Synchronous, so the combo's own change handler sees the parameter's change at once.
    const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);
    if (juce::isPositiveAndBelow (index, comboBox.getNumItems()))
        comboBox.setSelectedItemIndex (index, juce::sendNotificationSync);
    else
        comboBox.setSelectedId (0, juce::sendNotificationSync);
}

void ChoiceComboAttachment::comboBoxChanged (juce::ComboBox*)
{
    const int index = comboBox.getSelectedItemIndex();
    // An index of -1 means no item is selected, for example after setSelectedId (0). It is never
    // sent to the parameter.
    if (ignoreCallbacks || followed == nullptr || index < 0)
        return;

    followed->setValueAsCompleteGesture ((float) index);
}
