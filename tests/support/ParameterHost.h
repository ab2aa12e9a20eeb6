#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace testing_support
{
    // A processor that holds nothing but the instrument's parameter tree, so that components which
    // read parameters can be tested without building the whole instrument.
    class ParameterHost : public juce::AudioProcessor
    {
    public:
        ParameterHost();

        // Sets a parameter to a raw (unnormalised) value through its range, as the host would.
        void set (const juce::String& id, float rawValue);

        const juce::String getName() const override { return "ParameterHost"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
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
}
