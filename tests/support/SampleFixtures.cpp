#include "support/SampleFixtures.h"

namespace testing_support
{
    juce::AudioBuffer<float> makeRamp (int numSamples)
    {
        juce::AudioBuffer<float> audio (1, numSamples);
        for (int i = 0; i < numSamples; ++i)
            audio.setSample (0, i, (float) i / (float) numSamples);
        return audio;
    }

    void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample)
    {
        file.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
            file.createOutputStream().release(), sampleRate, (unsigned int) audio.getNumChannels(), bitsPerSample, {}, 0));
        jassert (writer != nullptr);
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    double measureFrequency (const juce::AudioBuffer<float>& audio, int channel, int startSample, int numSamples,
                             double sampleRate)
    {
        const auto* x = audio.getReadPointer (channel);
        double first = -1.0, last = -1.0;
        int crossings = 0;
        for (int i = startSample + 1; i < startSample + numSamples; ++i)
            if (x[i - 1] < 0.0f && x[i] >= 0.0f)
            {
                const auto at = (i - 1) + (double) -x[i - 1] / (double) (x[i] - x[i - 1]);
                if (first < 0.0)
                    first = at;
                else
                    ++crossings;
                last = at;
            }
        return crossings > 0 ? crossings * sampleRate / (last - first) : 0.0;
    }

    int lastAudibleSample (const juce::AudioBuffer<float>& audio, float threshold)
    {
        for (int i = audio.getNumSamples(); --i >= 0;)
            for (int channel = 0; channel < audio.getNumChannels(); ++channel)
                if (std::abs (audio.getSample (channel, i)) > threshold)
                    return i;
        return -1;
    }
}
