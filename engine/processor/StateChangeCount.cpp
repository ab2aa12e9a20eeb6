#include "engine/processor/StateChangeCount.h"

namespace
{
    // The tree's names for a parameter's node and its value.
    const juce::Identifier parameterType ("PARAM");
    const juce::Identifier valueProperty ("value");
}

StateChangeCount::StateChangeCount (juce::AudioProcessor& processorToWatch, juce::AudioProcessorValueTreeState& treeToWatch)
    : processor (processorToWatch), tree (treeToWatch)
{
    processor.addListener (this);
    // The tree object itself, not a copy: a replaced state reaches its listeners as a redirection.
    tree.state.addListener (this);
}

StateChangeCount::~StateChangeCount()
{
    tree.state.removeListener (this);
    processor.removeListener (this);
}

void StateChangeCount::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // A parameter's value written into the tree follows its parameter, whose move was counted; one set
    // in the tree directly moves the parameter, which counts it.
    if (property == valueProperty && node.hasType (parameterType) && node.getParent() == tree.state)
        return;
    noteChange();
}
