#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class AmbrelProcessor;

// The instrument's window: fixed at 1280 x 900. Until the designed pages exist it lists every
// parameter with the framework's generic controls, so the instrument is playable and automatable.
class AmbrelEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr int editorWidth = 1280;
    static constexpr int editorHeight = 900;

    explicit AmbrelEditor (AmbrelProcessor& processor);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::GenericAudioProcessorEditor parameterList;
};
