#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/common/EngineTypes.h"

#include <array>

class HarmonicWavetableBank;

// What the parameter push writes into every synth voice once per block, named after the parameters
// the values come from. Values are already converted (macros, tempo, clamps); the voice applies what
// depends on its own note (velocity, per-note random factors) and its sample rate.
struct SynthVoiceSettings
{
    struct ModSlot
    {
        ModSource source = ModSource::None;
        ModDestination destination = ModDestination::Cutoff;
        float amount = 0.0f;
    };

    static constexpr int numModSlots = 6;
    static constexpr int numDrawbars = 9;

    OscWaveform oscWaveform = OscWaveform::Sine;
    OscWaveform osc2Waveform = OscWaveform::Sine;
    float osc2Pitch = 0.0f, osc2Fine = 0.0f, oscMix = 0.0f, detune = 0.0f;
    float fmAmount = 0.0f, octaveLevel = 0.0f, pulseWidth = 0.5f, wtPosition = 0.0f, syncAmount = 0.0f;
    float subLevel = 0.0f, subDrive = 0.0f, noiseLevel = 0.0f;
    float attackNoise = 0.0f, attackNoiseDecay = 0.02f, attackNoiseTone = 0.5f;
    float releaseNoise = 0.0f, fretNoise = 0.0f;
    float stringDispersion = 0.0f;

    FilterType filterType = FilterType::LP24;
    FilterModel filterModel = FilterModel::Ladder;
    float filterCutoff = 20000.0f; // after the brightness macro, 20..20000 Hz
    float filterResonance = 0.0f, filterDrive = 0.0f, filterKeytrack = 0.0f, filterEnvAmount = 0.0f;

    // Amplitude envelope; the attack is shaped by the presence macro and tremolo picking but not yet by
    // the note's velocity (velocityToAttack) and per-note attack factor, which the voice applies.
    // With tremolo picking the attack the voice ends up with is at most this long.
    static constexpr float tremoloPickMaxAttack = 0.004f;
    juce::ADSR::Parameters ampEnvelope { 0.01f, 0.1f, 0.8f, 0.3f };
    juce::ADSR::Parameters filterEnvelope { 0.001f, 0.1f, 0.5f, 0.3f };

    LfoWaveform lfo1Wave = LfoWaveform::Sine, lfo2Wave = LfoWaveform::Sine;
    LfoDestination lfo1Dest = LfoDestination::Cutoff, lfo2Dest = LfoDestination::Pitch;
    float lfo1Rate = 1.0f, lfo2Rate = 1.0f;        // Hz, tempo-synced already
    float lfo1Depth = 0.0f, lfo2Depth = 0.0f;      // after the motion macro
    float vibratoRate = 5.0f, vibratoDepth = 0.0f; // depth after the motion macro

    GlideMode glideMode = GlideMode::On;
    float glideTime = 0.0f;
    float velocityDepth = 1.0f, velocityToFilter = 0.0f, velocityToAttack = 0.0f, velocityToDrive = 0.0f;
    int unisonCount = 1;
    float unisonSpread = 0.0f;
    float pitchEnvAmount = 0.0f, pitchEnvDecay = 0.05f;
    float masterTune = 0.0f;
    float gain = 0.5f;

    bool tremoloOn = false;
    float tremoloRate = 9.0f; // strokes per second, 2..32
    float tremoloVolRand = 0.85f, tremoloTimeRand = 0.2f;

    std::array<ModSlot, numModSlots> modSlots {};
    std::array<float, numDrawbars> drawbars { 0.8f, 0.6f, 1.0f, 0.8f, 0.4f, 0.5f, 0.2f, 0.2f, 0.4f };
    const HarmonicWavetableBank* harmonicBank = nullptr;

    DrumKitStyle drumKit = DrumKitStyle::Off;
    float drumKitVariation = 0.0f;
};
