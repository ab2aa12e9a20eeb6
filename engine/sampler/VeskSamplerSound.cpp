/*
 * Holds one sample's audio, with zeroed guard frames after it, together with the zone data that
 * VeskSampler matches on. Both constructors copy up to length frames and then measure a
 * normalisation gain from the first half second. applyZone, called once the sound is built, copies
 * a limited zone's fields and keeps the loop points and offset within length.
 */
#include "engine/sampler/VeskSamplerSound.h"
#include "engine/sampler/SampleZoneLimits.h"

#include <cmath>
#include <limits>

namespace
{
    constexpr double normalisationWindowSeconds = 0.5;
    constexpr double targetRms = 0.14;
    constexpr float peakHeadroom = 1.5f;
    constexpr float minNormGain = 0.3f, maxNormGain = 4.0f;

    int framesToRead (const juce::AudioFormatReader& reader, double maxLengthSeconds)
    {
        // Example: 30 s at 44.1 kHz allows 1,323,000 frames. The int cap keeps frames plus
        // guardFrames within int, and a negative length gives 0.
        const auto limit = (juce::int64) (maxLengthSeconds * reader.sampleRate);
        const auto frames = juce::jmin (limit, reader.lengthInSamples,
                                        (juce::int64) std::numeric_limits<int>::max() - VeskSamplerSound::guardFrames);
        return (int) juce::jmax ((juce::int64) 0, frames);
    }
}

VeskSamplerSound::VeskSamplerSound (const juce::String& soundName, juce::AudioFormatReader& reader,
                                    const juce::BigInteger& noteSet, int root, double maxLengthSeconds)
    : name (soundName), sourceSampleRate (reader.sampleRate), notes (noteSet), rootNote (root)
{
    const auto frames = framesToRead (reader, maxLengthSeconds);
    const auto channels = (int) reader.numChannels;
    if (frames <= 0 || channels <= 0)
        return;

    // The read fills every frame: only the guard frames need clearing, which spares a pass over
    // up to 30 seconds of fresh memory.
    audio.setSize (channels, frames + guardFrames);
    audio.clear (frames, guardFrames);
    // If the read fails, the buffer is emptied and length is never set.
    if (! reader.read (audio.getArrayOfWritePointers(), channels, 0, frames))
    {
        audio.setSize (0, 0);
        return;
    }

    length = frames;
    computeNormalisationGain();
}

VeskSamplerSound::VeskSamplerSound (const juce::String& soundName, const juce::AudioBuffer<float>& source,
                                    double rate, const juce::BigInteger& noteSet, int root)
    : name (soundName), sourceSampleRate (rate), notes (noteSet), rootNote (root)
{
    const auto frames = source.getNumSamples();
    const auto channels = source.getNumChannels();
    if (frames <= 0 || channels <= 0)
        return;

    audio.setSize (channels, frames + guardFrames);
    audio.clear (frames, guardFrames);
    for (int channel = 0; channel < channels; ++channel)
        audio.copyFrom (channel, 0, source, channel, 0, frames);

    length = frames;
    computeNormalisationGain();
}

bool VeskSamplerSound::appliesToNote (int midiNoteNumber)
{
    // An empty note set, whose highest bit is −1, applies to no note, and neither does any note
    // above the highest set bit.
    return midiNoteNumber >= 0 && midiNoteNumber <= notes.getHighestBit() && notes[midiNoteNumber];
}

void VeskSamplerSound::computeNormalisationGain()
{
    // At 48 kHz, the window is 24,000 frames, or the whole sound if it is shorter.
    const auto counted = juce::jmin ((int) (normalisationWindowSeconds * sourceSampleRate), length);
    if (counted <= 0)
        return;

    double sumOfSquares = 0.0;
    // The tiny starting peak keeps the headroom division finite on silence.
    float peak = 1.0e-6f;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        const auto* samples = audio.getReadPointer (channel);
        for (int i = 0; i < counted; ++i)
        {
            sumOfSquares += (double) samples[i] * (double) samples[i];
            peak = juce::jmax (peak, std::abs (samples[i]));
        }
    }

    const auto rms = std::sqrt (sumOfSquares / ((double) counted * audio.getNumChannels()));
    // Example: an RMS of 0.07 gives a gain of 2 and a peak of 0.5 allows 3, so the gain is 2.
    // Silence gives an RMS gain of 1, which wins over the huge headroom.
    const auto rmsGain = rms > 1.0e-5 ? (float) (targetRms / rms) : 1.0f;
    normGain = juce::jlimit (minNormGain, maxNormGain, juce::jmin (peakHeadroom / peak, rmsGain));
}

void VeskSamplerSound::applyZone (const SampleZone& source)
{
    // The zone is limited again here because applyZone may be given any zone.
    const auto zone = limitZoneFields (source);
    loVel = zone.loVel;
    hiVel = zone.hiVel;
    // Turning normalisation off discards the measured gain.
    if (! zone.normalize)
        normGain = 1.0f;
    releaseTrigger = zone.release;
    gain = zone.gain;
    seqLength = zone.seqLen < 2 ? 1 : zone.seqLen;
    seqPosition = zone.seqPos < 2 ? 1 : zone.seqPos;
    // Loop points stay two frames inside the sound. Example: with a length of 1000, loopEnd is at
    // most 998. An empty or single-frame sound never loops, because loopStart is not below
    // loopEnd.
    loopStart = juce::jmin (zone.loopStart, juce::jmax (length - 2, 0));
    loopEnd = juce::jmin (zone.loopEnd, length - 2);
    loopMode = loopStart < loopEnd ? zone.loopMode : 0;
    pan = zone.pan;
    tune = zone.tune;
    // The start offset is kept within length.
    offset = juce::jmin (zone.offset, length);
    xfinLo = zone.xfinLo;
    xfinHi = zone.xfinHi;
    xfoutLo = zone.xfoutLo;
    xfoutHi = zone.xfoutHi;
}
