/*
 * Measures how loud a patch plays and derives a preset gain from that. The probe holds a C major
 * triad at velocity 100 for 22050 samples, half a second at 44.1 kHz, on a private synthesiser.
 * Voices are prepared once in the constructor. measureLevel resets and reseeds them before every
 * run, so repeated calls with the same patch and seed give the same level. measure turns the RMS
 * and peak into a gain.
 */
#include "engine/processor/PresetGainProbe.h"
#include "engine/synth/SynthSound.h"
#include "engine/synth/SynthVoice.h"

namespace
{
    constexpr double probeSampleRate = 44100.0;
    constexpr int probeBlockSize = 512;
    constexpr int probeChannels = 2;
    constexpr int probeVoices = 4;
    constexpr int probeLength = 22050;
    constexpr float targetRms = 0.06f, targetPeak = 0.225f, silentPatchGain = 0.4f;
    constexpr double silence = 0.00001;
}

PresetGainProbe::PresetGainProbe()
{
    for (int i = 0; i < probeVoices; ++i)
        synth.addVoice (new SynthVoice());
    synth.addSound (new SynthSound());
    synth.setCurrentPlaybackSampleRate (probeSampleRate);
    for (int i = 0; i < synth.getNumVoices(); ++i)
        if (auto* voice = dynamic_cast<SynthVoice*> (synth.getVoice (i)))
            voice->prepare (probeSampleRate, probeBlockSize, probeChannels);
}

float PresetGainProbe::measure (const std::function<void (VeskSynthesiser&)>& pushSettings, float compressorAmount)
{
    const auto [rms, peak] = measureLevel (pushSettings);
    // For example, an RMS of 0.12 gives 0.5 and a peak of 0.9 gives 0.25, so the smaller value,
    // 0.25, is kept. A patch below the silence threshold gets the fixed fallback gain instead.
    const auto rmsGain = rms > silence ? (float) (targetRms / rms) : silentPatchGain;
    const auto peakGain = peak > silence ? targetPeak / peak : silentPatchGain;
    // A compressor amount of 1 adds 12 dB, about 3.98 times, so 0.25 becomes about 0.063 before
    // the clamp to the gain range.
    const auto makeUp = juce::Decibels::decibelsToGain (compressorAmount * 12.0f);
    return juce::jlimit (minimumGain, maximumGain, juce::jmin (rmsGain, peakGain) / makeUp);
}

PresetGainProbe::Level PresetGainProbe::measureLevel (const std::function<void (VeskSynthesiser&)>& pushSettings)
{
    // Every measurement starts from fresh voices with the same random numbers: a patch's gain depends
    // on the patch alone, so one generator seed gives the same presets byte for byte.
    synth.allNotesOff (0, false);
    for (int i = 0; i < synth.getNumVoices(); ++i)
    {
        if (auto* voice = dynamic_cast<SynthVoice*> (synth.getVoice (i)))
        {
            voice->resetToPrepared();
            // Each voice gets its own seed offset by its index, so voices differ from one another
            // but repeat across calls.
            voice->setRandomSeed (voiceSeed + i);
        }
    }
    pushSettings (synth);

    juce::MidiBuffer chord, none;
    for (auto note : { 60, 64, 67 })
        chord.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);

    juce::AudioBuffer<float> buffer (probeChannels, probeBlockSize);
    double sumOfSquares = 0.0;
    std::int64_t count = 0;
    float peak = 0.000001f;
    for (int start = 0; start < probeLength; start += probeBlockSize)
    {
        // 22050 = 43 × 512 + 34, so the last block renders only 34 samples.
        const auto length = juce::jmin (probeBlockSize, probeLength - start);
        buffer.clear();
        // The chord starts in the first block only, and no note-off is sent, so the notes sound
        // for the whole length.
        synth.renderNextBlock (buffer, start == 0 ? chord : none, 0, length);
        for (int channel = 0; channel < probeChannels; ++channel)
        {
            const auto* samples = buffer.getReadPointer (channel);
            for (int i = 0; i < length; ++i)
            {
                sumOfSquares += (double) samples[i] * samples[i];
                peak = juce::jmax (peak, std::abs (samples[i]));
            }
        }
        // The count covers both channels, so the RMS averages over 44100 values.
        count += (std::int64_t) length * probeChannels;
    }
    synth.allNotesOff (0, false);
    return { std::sqrt (sumOfSquares / (double) count), peak };
}
