#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/synth/HarmonicWavetableBank.h"
#include "engine/synth/PluckedString.h"
#include "engine/synth/SynthVoiceSettings.h"
#include "engine/synth/TremoloPicker.h"
#include "engine/synth/VoiceFilter.h"
#include "engine/synth/VoiceModulation.h"
#include "engine/synth/VoiceNoises.h"

#include <array>
#include <vector>

struct DrumPieceModel;

// A voice of the synth engine: up to seven unison pairs of oscillators (or a pair of plucked strings),
// sub-oscillator, noise and a metallic layer for drum pieces, through a filter and an amplitude
// envelope with mechanical noises. Settings arrive once per block from the parameter push; what is
// fixed per note (random factors, phases, drum piece, string set-up) is drawn at note start.
class SynthVoice : public juce::SynthesiserVoice
{
public:
    static constexpr int maxUnison = 7;
    // Per-voice arrays hold one spare lane, so unison loops run in whole vectors of four.
    static constexpr int unisonLanes = 8;
    static constexpr int numMetallicPartials = 8;

    SynthVoice();

    void prepare (double sampleRate, int maximumBlockSize, int numChannels);

    // Returns a stopped voice to the state of a freshly prepared one (envelopes idle at 0, strings and
    // filters cleared) while keeping its random numbers, so what it plays next owes nothing to its past.
    void resetToPrepared();

    bool canPlaySound (juce::SynthesiserSound*) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int currentPitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int) override {}
    void controllerMoved (int controllerNumber, int newValue) override;
    void renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;

    // A block in three stages, so that a synthesiser can filter all its voices in one ladder pass:
    // startChunk renders the oscillators and their mix and sets the filter up. It returns the voice's part
    // in the ladder pass, or a part without a ladder when the block is already filtered. After the pass,
    // finishChunk runs the amplitude stage and adds the block to the output. Each stage does for the
    // voice alone what renderNextBlock does, which runs all three.
    bool canRenderInStages (int numSamples) const noexcept { return prepared && isVoiceActive() && numSamples <= blockCapacity; }
    VoiceLadderPass::Voice startChunk (int numSamples);
    void finishChunk (juce::AudioBuffer<float>& output, int startSample, int numSamples);

    // Retunes a sounding voice to another note without restarting its envelopes (legato play).
    void glideTo (int midiNoteNumber);

    // Restarts both envelopes from their attack stage without resetting their level (the gate's retrigger).
    void retriggerEnvelopes();

    // Where a kit note takes its drum piece; replaceable so tests can play a piece of their own.
    using DrumPieceSource = DrumPieceModel (*) (int note, int kit, float variation);
    void setDrumPieceSource (DrumPieceSource source) noexcept { drumPieceSource = source; }

    // Fixes the voice's random numbers, so renders repeat exactly (tests, loudness measurement).
    void setRandomSeed (juce::int64 seed) noexcept { random.setSeed (seed); }

    bool isKeyDown() const noexcept { return keyDown; }
    float getAmpLevel() const noexcept { return ampLevel; }
    float getTargetFrequency() const noexcept { return targetFrequency; }
    float getCurrentFrequency() const noexcept { return currentFrequency; }
    float getModWheel() const noexcept { return modWheel; }
    const juce::ADSR::Parameters& getAmpEnvelopeParameters() const noexcept { return ampEnvelope.getParameters(); }

    // One oscillator sample at phase in [0, 1) with absolute phase step increment.
    float oscillatorSample (float phase, int waveform, float increment, float pulseWidth, float wavetablePosition) const noexcept;

    // One LFO sample; heldValue and armed are the sample-and-hold state of that LFO.
    float lfoSample (float phase, int shape, float& heldValue, bool& armed) noexcept;

    // Written by the parameter push once per block, before rendering.
    SynthVoiceSettings settings;

private:
    struct Lfo
    {
        float phase = 0.0f, heldValue = 0.0f;
        bool armed = false;
    };

    struct Hammer
    {
        float level = 0.0f, gain = 0.0f, phase1 = 0.0f, phase2 = 0.0f, increment1 = 0.0f, increment2 = 0.0f, decay = 0.0f;
    };

    struct BlockValues
    {
        float mix = 0.0f, fm = 0.0f, pulse = 0.5f, position = 0.0f, syncRatio = 1.0f;
        bool syncOn = false;
        float pitchFactor = 1.0f, osc2Ratio = 1.0f, noteDetune = 1.0f, unisonNorm = 1.0f, glideCoefficient = 0.0f;
        int unison = 1;
        std::array<float, unisonLanes> ratio {}, gainLeft {}, gainRight {};
    };

    // Per-sample values of one block. The oscillators are rendered stage by stage (pitch, strokes and
    // noise, each unison voice), so every stage is a short loop the compiler can keep in registers or
    // vectorise, and a stage whose settings make it silent is skipped as a whole. The mix, the filter and
    // the amplitude stage then each run over the whole block.
    struct BlockBuffers
    {
        void allocate (int numSamples);

        float *pitch = nullptr, *bite = nullptr, *strokeGain = nullptr, *noiseLeft = nullptr, *noiseRight = nullptr,
              *metal = nullptr;
        float *osc1Left = nullptr, *osc1Right = nullptr, *osc2Left = nullptr, *osc2Right = nullptr;
        // One unison voice: phases where its oscillators are read, their phase steps, what they read.
        float *phase1 = nullptr, *phase2 = nullptr, *phaseRight = nullptr, *increment1 = nullptr, *increment2 = nullptr,
              *incrementRight = nullptr, *osc2Out = nullptr, *oscOut = nullptr;
        // The sub-oscillator; the amplitude stage's gain, hammer partials and mechanical noises.
        float *sub = nullptr, *amplitudeScale = nullptr, *hammerTone = nullptr, *mechanicalNoise = nullptr;
        int biteSamples = 0;

    private:
        std::vector<float> storage;
    };

    // What the mix of one sample (oscillators, sub, metal, noise, bite, stroke) needs of the block.
    struct MixBlock
    {
        float mix = 0.0f, norm1 = 1.0f, norm2 = 1.0f, noiseLevel = 0.0f, invSr = 0.0f;
        float subLevel = 0.0f, subDrive = 1.0f, subNorm = 1.0f;
        bool subDriven = false;
        float* left = nullptr;
        float* right = nullptr;
    };

    // The amplitude stage's values for one block, and its memory of the last shaped envelope level.
    struct AmplitudeBlock
    {
        float gain = 1.0f, lastEnvelope = -1.0f, shaped = 0.0f;
        bool noisesOn = false;
        float* const* channels = nullptr;
        int numChannels = 0;
    };

    float readOscillator (float phase, int waveform, float increment, float pulseWidth, float wavetablePosition) const noexcept;
    // The oscillator's samples for several phases at once (the unison voices), with one waveform; the
    // arrays have room for unisonLanes values.
    void readOscillators (const float* phases, const float* increments, int count, int waveform, float pulseWidth,
                          float wavetablePosition, float* out) const noexcept;
    void organSamples (const float* phases, const float* increments, int count, float* out) const noexcept;
    void applyDrumPiece (const DrumPieceModel& piece);
    void clearNote();
    void setUpStrings();
    void applyEnvelopeSettings();
    juce::ADSR::Parameters shapedAmpEnvelope() const noexcept;

    void renderChunk (juce::AudioBuffer<float>& output, int startSample, int numSamples);
    VoiceModulation runModulation (int numSamples);
    BlockValues makeBlockValues (const VoiceModulation& modulation) const noexcept;
    void renderOscillators (int numSamples, const BlockValues& block);
    void renderPitch (int numSamples, const BlockValues& block);
    void renderStrokesAndNoise (int numSamples);
    void renderUnison (int numSamples, const BlockValues& block);
    template <bool record1, bool record2>
    void runUnisonPhases (int numSamples, const BlockValues& block, size_t unisonVoice) noexcept;
    void renderOctaves (int numSamples, const BlockValues& block);
    void renderMetal (int numSamples);
    VoiceLadderPass::Voice startFilter (int numSamples, const VoiceModulation& modulation);
    MixBlock startMix (const BlockValues& block) noexcept;
    void renderMix (const MixBlock& mix, int numSamples) noexcept;
    AmplitudeBlock startAmplitude (const VoiceModulation& modulation) noexcept;
    void renderAmplitude (AmplitudeBlock& block, int numSamples) noexcept;

    double sampleRate = 44100.0;
    int numOutputChannels = 2, blockCapacity = 1;
    bool prepared = false;

    int note = 60;
    float velocity = 0.0f;
    float targetFrequency = 0.0f, currentFrequency = 0.0f, fretFrequency = 0.0f;
    bool keyDown = false, sounding = false;
    float ampLevel = 0.0f, filterEnvLevel = 0.0f, modWheel = 0.0f, randomValue = 0.0f;

    float detuneCents = 0.0f, cutoffFactor = 1.0f, ampFactor = 1.0f, attackFactor = 1.0f;
    float driftPhase = 0.0f, driftRate = 0.1f;
    float biteAmount = 0.0f, biteElapsed = 0.0f;
    float dip = 1.0f, dipRecovery = 0.0f;

    std::array<float, unisonLanes> osc1Phase {}, osc2Phase {}, osc2RightPhase {}, octavePhase {}, masterPhase {};
    float subPhase = 0.0f, vibratoPhase = 0.0f;
    Lfo lfo1, lfo2;
    float pitchEnvOffset = 0.0f, pitchEnvDecay = 0.0f;

    float metallicLevel = 0.0f, metallicFrequency = 320.0f;
    std::array<float, numMetallicPartials> metallicPhase {};

    TremoloPicker tremolo;
    VoiceNoises noises;

    std::array<PluckedString, 2> strings;
    bool stringMode = false;
    float stringRatio = 1.0f, stringCoupling = 0.0f, stringGain = 1.0f;
    Hammer hammer;

    juce::ADSR ampEnvelope, filterEnvelope;
    VoiceFilter filter;
    juce::AudioBuffer<float> scratch;
    BlockBuffers buffers;
    // The amplitude stage's values, from startChunk to finishChunk.
    AmplitudeBlock pendingAmplitude;
    juce::Random random;
    DrumPieceSource drumPieceSource = nullptr;

    // The resynthesis tables held for the block being rendered; null plays a sine instead.
    const HarmonicWavetableBank::Tables* resynthTables = nullptr;
};
