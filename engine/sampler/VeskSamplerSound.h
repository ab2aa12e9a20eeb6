#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include "engine/sampler/SampleZone.h"

#include <atomic>

// One zone's audio in memory with the zone's playing rules. Shared by the sampler's list and the voices
// that play it; it is freed on the message thread once neither holds it (see RetiredSounds).
class VeskSamplerSound : public juce::SynthesiserSound
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<VeskSamplerSound>;

    // Frames of zeros after the audio, so interpolation past the last frame reads silence.
    static constexpr int guardFrames = 4;

    // Reads up to maxLengthSeconds of every channel. A failed read leaves an empty sound.
    VeskSamplerSound (const juce::String& name, juce::AudioFormatReader& reader, const juce::BigInteger& notes,
                      int rootNote, double maxLengthSeconds);
    VeskSamplerSound (const juce::String& name, const juce::AudioBuffer<float>& source, double sourceSampleRate,
                      const juce::BigInteger& notes, int rootNote);

    bool appliesToNote (int midiNoteNumber) override;
    bool appliesToChannel (int) override { return true; }

    // Copies the zone's playing rules, each limited to what this sound's length allows.
    void applyZone (const SampleZone& zone);

    // Set when the sound leaves the sampler. Voices still playing it finish their notes as usual; only a
    // new note on the same key takes the place of such a voice, as it would of its own sound.
    void retire() noexcept { retired.store (true, std::memory_order_release); }
    bool isRetired() const noexcept { return retired.load (std::memory_order_acquire); }

    const juce::String name;
    juce::AudioBuffer<float> audio;
    double sourceSampleRate = 44100.0;
    juce::BigInteger notes;
    int rootNote = 60;
    int length = 0;

    float normGain = 1.0f;
    int loVel = 1, hiVel = 127;
    bool releaseTrigger = false;
    float gain = 1.0f;
    int seqLength = 1, seqPosition = 1;
    int loopMode = 0;
    int loopStart = 0, loopEnd = 0;
    float pan = 0.0f;
    int tune = 0;
    int offset = 0;
    int xfinLo = 0, xfinHi = 0, xfoutLo = 0, xfoutHi = 0;

private:
    void computeNormalisationGain();

    std::atomic<bool> retired { false };
};
