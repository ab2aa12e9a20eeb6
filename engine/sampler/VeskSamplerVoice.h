#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/sampler/SamplerTremolo.h"
#include "engine/sampler/SamplerVoiceSettings.h"

#include <array>

class VeskSamplerSound;

// Plays one sample sound: pitch by playback rate, start and end points, loops, reverse, pan,
// envelope and tremolo picking. A voice whose sound leaves the sampler plays it to its natural end: it
// holds the sound, and the sampler frees it only once no voice does.
class VeskSamplerVoice : public juce::SynthesiserVoice
{
public:
    bool canPlaySound (juce::SynthesiserSound* sound) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;
    void setCurrentPlaybackSampleRate (double newRate) override;

    // Fixes the voice's random numbers (tremolo strokes), so renders repeat exactly.
    void setRandomSeed (juce::int64 seed) { random.setSeed (seed); }

    // Written by the parameter push once per block, before rendering.
    SamplerVoiceSettings settings;

    // Layer gain of the note being started (velocity edge or cross-fade), set by the sampler.
    float zoneGain = 1.0f;

private:
    // Frames of the sound that a note plays and loops over, from the current settings.
    struct PlayRange
    {
        int length = 0;
        int start = 0, end = 0;
        bool rangeLoop = false, zoneLoop = false;
        int loopStart = 0, loopEnd = 0;
    };

    double effectiveSampleRate() const;
    PlayRange playRangeFor (const VeskSamplerSound& sound) const;
    void wrapLoops (const PlayRange& range);
    bool reachedEnd (const PlayRange& range) const;
    bool oneShotPlayedThrough (const PlayRange& range) const;
    // A one-shot in tremolo stops at its length in the middle of a stroke: its last moments fade out
    // rather than click.
    static constexpr double oneShotEndFadeSeconds = 0.005;
    float oneShotEndFade (const PlayRange& range, double fadeFrames) const;
    // Where one output frame goes: per output channel its destination, source channel and pan gain.
    static constexpr int maxOutputChannels = 8;
    struct OutputFrame
    {
        int numChannels = 0;
        std::array<float*, maxOutputChannels> destinations {};
        std::array<const float*, maxOutputChannels> sources {};
        std::array<float, maxOutputChannels> panGains {};
    };

    OutputFrame outputFrameFor (juce::AudioBuffer<float>& output, const VeskSamplerSound& sound) const;
    void addFrame (const OutputFrame& frame, int sampleIndex, const VeskSamplerSound& sound, float gain) const;
    void endNote();

    double step = 1.0, position = 0.0;
    // Frames a one-shot note has played, counted on through the tremolo's restarts: the note lasts
    // as long as its sample played once, as a one-shot note without tremolo does.
    double oneShotFramesPlayed = 0.0;
    bool reverse = false, released = false;
    float velocity = 0.0f;
    juce::ADSR envelope;
    SamplerTremolo tremolo;
    juce::Random random;
};
