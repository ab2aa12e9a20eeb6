#pragma once

#include "support/Signals.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace testing_support
{
    // A ramp from 0 up to (length - 1) / length: each frame's value tells its position.
    juce::AudioBuffer<float> makeRamp (int numSamples);

    // Files as the framework's writers make them; metadata takes the writers' keys (loops, cues, labels).
    void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample = 24,
                   const juce::StringPairArray& metadata = {});
    void writeAiff (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample = 24,
                    const juce::StringPairArray& metadata = {});
    void writeFlac (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample = 16);
    // Ogg Vorbis at one of the writer's quality steps (0..10).
    void writeOgg (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int quality = 5);

    // Rewrites an Ogg Vorbis file's claims, its checksums made good again: the identification header's
    // channels and rate, and the granule position (the stream's length) of its last page.
    void rewriteOggClaims (const juce::File& file, int channels, juce::uint32 sampleRate, juce::int64 lastGranule);

    // Loop, cue and label metadata in the writers' keys, to give written files the chunks that carry them.
    juce::StringPairArray loopAndCueMetadata();

    // Sample files from the world that once made a reader hang, abort or exhaust memory, each the
    // whole file (its bytes in base64) with the extension it came with.
    struct HostileSample
    {
        const char* what;
        const char* extension;
        const char* base64;
    };
    const std::vector<HostileSample>& hostileSamples();
    // Writes the sample into the folder under a name that holds no note and no drum word; returns the file.
    juce::File writeHostileSample (const HostileSample& sample, const juce::File& folder, const juce::String& name = "sample");

    // A 16-bit WAV written by hand, whose header claims claimedDataBytes of audio while the file holds
    // only the given audio's frames.
    void writeWavClaiming (const juce::File& file, const juce::AudioBuffer<float>& audio, int sampleRate,
                           juce::uint32 claimedDataBytes);

    // A 16-bit WAV of a constant level whose header tells the truth about a data size of any length, most
    // of it a hole in the file that takes no disk space.
    void writeSparseWav (const juce::File& file, int channels, int sampleRate, juce::uint32 dataBytes);

    // Cuts the file's last bytes off, as an interrupted copy would.
    void cutShort (const juce::File& file, size_t bytes);

    // Frequency from the rising zero crossings of a channel (interpolated between samples).
    double measureFrequency (const juce::AudioBuffer<float>& audio, int channel, int startSample, int numSamples,
                             double sampleRate);

    // Index of the last sample whose magnitude exceeds the threshold on any channel, -1 when none does.
    int lastAudibleSample (const juce::AudioBuffer<float>& audio, float threshold = 1.0e-4f);
}

namespace testing_support
{
    // Polls the condition until it holds or the time-out passes; true when it held.
    template <typename Condition>
    bool waitUntil (Condition condition, int timeoutMs = 20000)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > deadline)
                return false;
            juce::Thread::sleep (2);
        }
        return true;
    }
}
