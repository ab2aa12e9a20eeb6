#include "engine/processor/DetachedParameterTree.h"

#include "engine/common/ParameterLayout.h"

// A processor that only holds the tree: the framework's tree needs one to own its parameters.
class DetachedParameterTree::Holder : public juce::AudioProcessor
{
public:
    Holder() : parameters (*this, nullptr, parameterTreeType, createParameterLayout()) {}

    const juce::String getName() const override { return "Detached parameters"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState parameters;
};

DetachedParameterTree::DetachedParameterTree() : holder (std::make_unique<Holder>()) {}

DetachedParameterTree::~DetachedParameterTree() = default;

void DetachedParameterTree::copyFrom (juce::AudioProcessorValueTreeState& live)
{
    // copyState flushes the live values and copies the tree under its lock: a host restoring a state
    // on its own thread meanwhile gives either the old state or the new one, never a mixture.
    holder->parameters.replaceState (live.copyState());
}

juce::AudioProcessorValueTreeState& DetachedParameterTree::getParameters() noexcept
{
    return holder->parameters;
}
