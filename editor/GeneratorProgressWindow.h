#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The generator's progress window, modal over the editor but for the close button of the window the
// editor sits in: a run of many presets takes minutes, and closing the program meanwhile must not be a
// lost click. The run then ends with the editor, after the preset it is writing.
class GeneratorProgressWindow : public juce::AlertWindow
{
public:
    GeneratorProgressWindow();

    bool canModalEventBeSentToComponent (const juce::Component* target) override;
};
