#include "support/SampleFixtures.h"
#include "support/TempFolder.h"

namespace testing_support
{
    juce::AudioBuffer<float> makeRamp (int numSamples)
    {
        juce::AudioBuffer<float> audio (1, numSamples);
        for (int i = 0; i < numSamples; ++i)
            audio.setSample (0, i, (float) i / (float) numSamples);
        return audio;
    }

    namespace
    {
        void writeAudio (juce::AudioFormat& format, const juce::File& file, const juce::AudioBuffer<float>& audio,
                         double sampleRate, int bitsPerSample)
        {
            file.deleteFile();
            std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (
                file.createOutputStream().release(), sampleRate, (unsigned int) audio.getNumChannels(), bitsPerSample, {}, 0));
            jassert (writer != nullptr);
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        }
    }

    void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample)
    {
        juce::WavAudioFormat wav;
        writeAudio (wav, file, audio, sampleRate, bitsPerSample);
    }

    void writeAiff (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample)
    {
        juce::AiffAudioFormat aiff;
        writeAudio (aiff, file, audio, sampleRate, bitsPerSample);
    }

    void writeWavClaiming (const juce::File& file, const juce::AudioBuffer<float>& audio, int sampleRate,
                           juce::uint32 claimedDataBytes)
    {
        const auto channels = audio.getNumChannels();
        const auto blockAlign = channels * 2;
        juce::MemoryOutputStream out;
        out.write ("RIFF", 4);
        out.writeInt ((int) (36 + claimedDataBytes));
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        out.writeShort (1);
        out.writeShort ((short) channels);
        out.writeInt (sampleRate);
        out.writeInt (sampleRate * blockAlign);
        out.writeShort ((short) blockAlign);
        out.writeShort (16);
        out.write ("data", 4);
        out.writeInt ((int) claimedDataBytes);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            for (int channel = 0; channel < channels; ++channel)
                out.writeShort ((short) juce::jlimit (-32768, 32767, juce::roundToInt (audio.getSample (channel, i) * 32768.0f)));
        file.replaceWithData (out.getData(), out.getDataSize());
    }

    void cutShort (const juce::File& file, size_t bytes)
    {
        juce::MemoryBlock content;
        file.loadFileAsData (content);
        file.replaceWithData (content.getData(), content.getSize() - juce::jmin (bytes, content.getSize()));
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
