#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A processor whose tree holds three parameters (a choice, a float and a switch): small enough
// that a test can spell out the bytes of its preset files, and free of the start-up file work of
// the instrument's own processor.
class PresetTestProcessor : public juce::AudioProcessor
{
public:
    PresetTestProcessor() : parameters (*this, nullptr, "Parameters", layout()) {}

    void set (const juce::String& id, float plainValue)
    {
        auto* parameter = parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    float get (const juce::String& id) const { return parameters.getRawParameterValue (id)->load(); }

    const juce::String getName() const override { return "PresetTest"; }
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

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        return { std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "MODE", 1 }, "Mode",
                                                               juce::StringArray { "Synth", "Sampler", "Drum" }, 0),
                 std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "GAIN", 1 }, "Gain",
                                                              juce::NormalisableRange<float> (0.0f, 1.0f, 0.01f), 0.5f),
                 std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "GATE_ON", 1 }, "Gate", false) };
    }
};
