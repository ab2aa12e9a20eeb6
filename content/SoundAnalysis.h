#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// What sound matching measures of up to four seconds of audio: its loudness envelope, its spectrum
// at the envelope's peak, and whether it is tonal.
struct SoundAnalysis
{
    static constexpr int fftOrder = 13;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int numBins = fftSize / 2;
    static constexpr int maxHarmonics = 64;

    // audio holds the samples read (all channels); sampleRate must be positive.
    static SoundAnalysis analyse (const juce::AudioBuffer<float>& audio, double sampleRate);

    int peakIndex = 0;
    int frameStart = 0;
    float attack = 0.001f, sustain = 0.0f, decay = 0.03f, release = 0.25f;
    bool decays = false;
    float centroid = 2000.0f, fundamental = 0.0f, fundamentalPeak = 0.0f;
    float harmonicShare = 0.0f, evenOddRatio = 0.0f, highShare = 0.0f, flatness = 0.0f;
    std::vector<float> harmonics;
    bool tonal = false;
};
