#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

class AmbrelProcessor;

// A picture of the first zone's sample on the Sampler page, with lines where the sample's start,
// end and loop points sit. It looks for a new first zone ten times a second; the thumbnail itself
// is read in the framework's background thread.
class WaveformView : public juce::Component, private juce::Timer
{
public:
    static constexpr int pollIntervalMs = 100;
    static constexpr const char* placeholderText = "WAVEFORM  /  VELOCITY";

    explicit WaveformView (AmbrelProcessor& processor);
    ~WaveformView() override;

    void paint (juce::Graphics&) override;

    // Points the thumbnail at the first zone's file when that changed (what the timer does); looks
    // again at the next tick while another thread holds the zone list.
    void pollFirstZone();
    // True once the thumbnail holds some of the sample.
    bool hasThumbnail() const;

private:
    void timerCallback() override;
    void drawMarker (juce::Graphics&, const juce::String& parameterId, juce::Colour colour,
                     juce::Rectangle<int> area);

    AmbrelProcessor& processor;
    juce::AudioThumbnailCache thumbnailCache { 8 };
    // Given its reader through the sample-file gate, never a file to open with formats of its own.
    juce::AudioThumbnail thumbnail;
    juce::String lastSamplePath;
};
