/*
 * Converts the raw parameter values, the smoothed bright, motion and presence macros and the
 * cached host tempo into voice settings, and writes them into every voice of a synthesiser or
 * sampler. The constructor resolves each parameter ID to its atomic once, through the sources'
 * lookup. pushSynth either sends a drum kit and returns, or builds one SynthVoiceSettings with
 * readSynthSettings and copies it into each SynthVoice. pushSampler builds one
 * SamplerVoiceSettings whose sample fields come from parameters only in Sampler mode. All reads
 * are relaxed atomic loads.
 */
#include "engine/processor/ParameterPush.h"
#include "engine/common/HostTiming.h"
#include "engine/synth/SynthVoice.h"
#include "engine/sampler/VeskSampler.h"
#include "engine/synth/VeskSynthesiser.h"

#include <cmath>

namespace
{
    // Floor for a synced LFO division, so a division of 0 cannot divide by zero: at 120 bpm a
    // division of 0 gives 2 / 0.0625 = 32 Hz.
    constexpr float minimumLfoDivision = 0.0625f;
    constexpr float brightnessOctaves = 3.6f; // 2^1.8 up at full brightness, 2^-1.8 down at none
    constexpr float minimumCutoff = 20.0f, maximumCutoff = 20000.0f;
    constexpr float minimumAttack = 0.0005f, maximumAttack = 8.0f;
    // Decay of the amp envelope while tremolo picking is on; with sustain at 1 it only matters
    // right after the attack.
    constexpr float tremoloPickDecay = 0.008f;
    // Range of the tremolo rate after motion scaling.
    constexpr float minimumTremoloRate = 2.0f, maximumTremoloRate = 32.0f;
    constexpr int maximumUnisonVoices = 7;
    // Level multipliers for sampler voices: the first applies outside Sampler mode, the second in
    // it.
    constexpr float drumModeSamplerGain = 2.0f, samplerModeGain = 1.6f;

    float clamp01 (float x) { return juce::jlimit (0.0f, 1.0f, x); }

    // Truncates the raw value toward zero before the cast, so a raw 2.7 gives the enumerator whose
    // value is 2.
    template <typename Choice>
    Choice choice (float raw) { return static_cast<Choice> ((int) raw); }

    // 0 with the motion macro at 0, 1 in the middle and 2 at full, rising smoothly.
    float motionFactor (float smoothedMotion)
    {
        const auto m = clamp01 (smoothedMotion);
        // Smoothstep scaled by 2: m = 0.25 gives 2 × 0.0625 × 2.5 = 0.3125, and m = 0.5 gives
        // exactly 1.
        return 2.0f * m * m * (3.0f - 2.0f * m);
    }

    float tremoloRate (float motion, float rate)
    {
        // Motion 0 slows the rate to 0.7 times, and motion 1 speeds it to 1.3 times. For example,
        // rate 10 at motion 0.5 stays 10, and rate 40 at motion 1 gives 52, which is clamped to
        // 32.
        return juce::jlimit (minimumTremoloRate, maximumTremoloRate, (motion * 0.6f + 0.7f) * rate);
    }

    float valueOf (const std::atomic<float>* value, float otherwise)
    {
        // A null pointer yields the fallback; the mod-slot and drawbar arrays are read through
        // this rather than through value().
        return value != nullptr ? value->load (std::memory_order_relaxed) : otherwise;
    }

    // The voice pointer is fetched under the synthesiser's lock (getVoice takes it) and written without
    // it: only the caller renders this synthesiser.
    template <typename Voice, typename Synth, typename Write>
    void forEachVoice (Synth& synth, Write&& write)
    {
        // The dynamic_cast skips any voice that is not of the requested type.
        for (int i = 0; i < synth.getNumVoices(); ++i)
            if (auto* voice = dynamic_cast<Voice*> (synth.getVoice (i)))
                write (*voice);
    }
}

// sources holds references, so the atomics and arrays it names must outlive this object. values is
// built after sources because it is declared after it.
ParameterPush::ParameterPush (const ParameterPushSources& pushSources)
    : sources (pushSources), values (pushSources)
{
}

namespace
{
    const std::atomic<float>* rawValue (const ParameterPushSources& sources, const char* parameterId)
    {
        const auto* value = sources.rawValueOf (parameterId);
        // Every ID listed below must resolve, because value() loads through the stored pointer
        // without checking it.
        jassert (value != nullptr);
        return value;
    }
}

// Each lookup happens once here, so the per-block pushes pay no string search.
ParameterPush::ParameterValues::ParameterValues (const ParameterPushSources& parameters)
    : drumkit (rawValue (parameters, "DRUMKIT")),
      oscWaveform (rawValue (parameters, "OSC_WAVEFORM")),
      osc2Waveform (rawValue (parameters, "OSC2_WAVEFORM")),
      osc2Pitch (rawValue (parameters, "OSC2_PITCH")),
      osc2Fine (rawValue (parameters, "OSC2_FINE")),
      oscMix (rawValue (parameters, "OSC_MIX")),
      fmAmount (rawValue (parameters, "FM_AMOUNT")),
      octaveLevel (rawValue (parameters, "OCTAVE_LEVEL")),
      pulseWidth (rawValue (parameters, "PULSE_WIDTH")),
      wtPosition (rawValue (parameters, "WT_POSITION")),
      syncAmount (rawValue (parameters, "SYNC_AMOUNT")),
      detune (rawValue (parameters, "DETUNE")),
      subLevel (rawValue (parameters, "SUB_LEVEL")),
      subDrive (rawValue (parameters, "SUB_DRIVE")),
      noiseLevel (rawValue (parameters, "NOISE_LEVEL")),
      attackNoise (rawValue (parameters, "ATTACK_NOISE")),
      attackNoiseDecay (rawValue (parameters, "ATTACK_NOISE_DECAY")),
      attackNoiseTone (rawValue (parameters, "ATTACK_NOISE_TONE")),
      releaseNoise (rawValue (parameters, "RELEASE_NOISE")),
      fretNoise (rawValue (parameters, "FRET_NOISE")),
      stringDispersion (rawValue (parameters, "STRING_DISPERSION")),
      filterType (rawValue (parameters, "FILTER_TYPE")),
      filterModel (rawValue (parameters, "FILTER_MODEL")),
      filterCutoff (rawValue (parameters, "FILTER_CUTOFF")),
      filterResonance (rawValue (parameters, "FILTER_RESONANCE")),
      filterDrive (rawValue (parameters, "FILTER_DRIVE")),
      filterKeytrack (rawValue (parameters, "FILTER_KEYTRACK")),
      filterEnvAmt (rawValue (parameters, "FILTER_ENV_AMT")),
      attack (rawValue (parameters, "ATTACK")),
      decay (rawValue (parameters, "DECAY")),
      sustain (rawValue (parameters, "SUSTAIN")),
      release (rawValue (parameters, "RELEASE")),
      filtAttack (rawValue (parameters, "FILT_ATTACK")),
      filtDecay (rawValue (parameters, "FILT_DECAY")),
      filtSustain (rawValue (parameters, "FILT_SUSTAIN")),
      filtRelease (rawValue (parameters, "FILT_RELEASE")),
      tremoloOn (rawValue (parameters, "TREMOLO_ON")),
      tremoloRate (rawValue (parameters, "TREMOLO_RATE")),
      tremoloVolRand (rawValue (parameters, "TREMOLO_VOL_RAND")),
      tremoloTimeRand (rawValue (parameters, "TREMOLO_TIME_RAND")),
      velocityToAttack (rawValue (parameters, "VELOCITY_TO_ATTACK")),
      velocityToDrive (rawValue (parameters, "VELOCITY_TO_DRIVE")),
      lfo1Wave (rawValue (parameters, "LFO1_WAVE")),
      lfo1Dest (rawValue (parameters, "LFO1_DEST")),
      lfo2Wave (rawValue (parameters, "LFO2_WAVE")),
      lfo2Dest (rawValue (parameters, "LFO2_DEST")),
      lfo1Depth (rawValue (parameters, "LFO1_DEPTH")),
      lfo2Depth (rawValue (parameters, "LFO2_DEPTH")),
      vibratoRate (rawValue (parameters, "VIBRATO_RATE")),
      vibratoDepth (rawValue (parameters, "VIBRATO_DEPTH")),
      glideMode (rawValue (parameters, "GLIDE_MODE")),
      glideTime (rawValue (parameters, "GLIDE_TIME")),
      velocityDepth (rawValue (parameters, "VELOCITY_DEPTH")),
      velocityToFilter (rawValue (parameters, "VELOCITY_TO_FILTER")),
      unisonVoices (rawValue (parameters, "UNISON_VOICES")),
      unisonSpread (rawValue (parameters, "UNISON_SPREAD")),
      pitchEnvAmt (rawValue (parameters, "PITCH_ENV_AMT")),
      pitchEnvDecay (rawValue (parameters, "PITCH_ENV_DECAY")),
      masterTune (rawValue (parameters, "MASTER_TUNE")),
      gain (rawValue (parameters, "GAIN")),
      drumkitVar (rawValue (parameters, "DRUMKIT_VAR")),
      macroMotion (rawValue (parameters, "MACRO_MOTION")),
      sampleStart (rawValue (parameters, "SAMPLE_START")),
      sampleEnd (rawValue (parameters, "SAMPLE_END")),
      sampleLoopStart (rawValue (parameters, "SAMPLE_LOOP_START")),
      sampleLoopEnd (rawValue (parameters, "SAMPLE_LOOP_END")),
      sampleTune (rawValue (parameters, "SAMPLE_TUNE")),
      samplePan (rawValue (parameters, "SAMPLE_PAN")),
      sampleLevel (rawValue (parameters, "SAMPLE_LEVEL")),
      sampleReverse (rawValue (parameters, "SAMPLE_REVERSE")),
      sampleOneshot (rawValue (parameters, "SAMPLE_ONESHOT")),
      lfo1Sync (rawValue (parameters, "LFO1_SYNC")),
      lfo1Div (rawValue (parameters, "LFO1_DIV")),
      lfo1Rate (rawValue (parameters, "LFO1_RATE")),
      lfo2Sync (rawValue (parameters, "LFO2_SYNC")),
      lfo2Div (rawValue (parameters, "LFO2_DIV")),
      lfo2Rate (rawValue (parameters, "LFO2_RATE"))
{
}

float ParameterPush::value (const std::atomic<float>* parameter)
{
    return parameter->load (std::memory_order_relaxed);
}

bool ParameterPush::isOn (const std::atomic<float>* parameter)
{
    // A toggle counts as on from a raw 0.5 upward.
    return value (parameter) >= 0.5f;
}

double ParameterPush::beatsPerSecond() const
{
    // The tempo cached by the last block is passed through saneBpm and turned into beats per
    // second.
    return HostTiming::saneBpm (sources.hostBpm.load (std::memory_order_relaxed)) / 60.0;
}

float ParameterPush::lfoRate (const std::atomic<float>* sync, const std::atomic<float>* division,
                              const std::atomic<float>* rate) const
{
    // With sync off the free rate in Hz is used as it stands. With sync on, the division is beats
    // per cycle: at 120 bpm a division of 0.25 gives 2 / 0.25 = 8 Hz.
    if (! isOn (sync))
        return value (rate);
    return (float) (beatsPerSecond() / juce::jmax (value (division), minimumLfoDivision));
}

void ParameterPush::pushSynth (VeskSynthesiser& synth) const
{
    // DRUMKIT is truncated, and any value of 1 or more selects a kit capped at Metal, so a raw 99
    // plays Metal. The early return leaves the regular synth settings untouched.
    if (const auto kit = (int) value (values.drumkit); kit >= 1)
    {
        pushDrumKit (synth, static_cast<DrumKitStyle> (juce::jmin (kit, (int) DrumKitStyle::Metal)));
        return;
    }

    // The settings are read once and then copied into every voice, so all voices get identical
    // values for the block.
    const auto fresh = readSynthSettings();
    forEachVoice<SynthVoice> (synth, [&fresh] (SynthVoice& voice)
    {
        // The kit variation is only sent with a kit; it keeps its value while the synth sounds play.
        const auto variation = voice.settings.drumKitVariation;
        voice.settings = fresh;
        voice.settings.drumKitVariation = variation;
    });
}

SynthVoiceSettings ParameterPush::readSynthSettings() const
{
    SynthVoiceSettings s;
    // Setting the kit to Off here takes voices out of kit mode as soon as DRUMKIT returns to 0.
    s.drumKit = DrumKitStyle::Off;
    // Mod slots and drawbars are filled first; nothing later in this method overwrites them.
    readModulationAndDrawbars (s);

    s.oscWaveform = choice<OscWaveform> (value (values.oscWaveform));
    s.osc2Waveform = choice<OscWaveform> (value (values.osc2Waveform));
    s.osc2Pitch = value (values.osc2Pitch);
    s.osc2Fine = value (values.osc2Fine);
    s.oscMix = value (values.oscMix);
    s.fmAmount = value (values.fmAmount);
    s.octaveLevel = value (values.octaveLevel);
    s.pulseWidth = value (values.pulseWidth);
    s.wtPosition = value (values.wtPosition);
    s.syncAmount = value (values.syncAmount);
    s.detune = value (values.detune);
    s.subLevel = value (values.subLevel);
    s.subDrive = clamp01 (value (values.subDrive));
    s.noiseLevel = value (values.noiseLevel);
    s.attackNoise = value (values.attackNoise);
    // The floor keeps the attack-noise decay time above zero.
    s.attackNoiseDecay = juce::jmax (value (values.attackNoiseDecay), 0.001f);
    s.attackNoiseTone = clamp01 (value (values.attackNoiseTone));
    s.releaseNoise = value (values.releaseNoise);
    s.fretNoise = value (values.fretNoise);
    s.stringDispersion = value (values.stringDispersion);

    const auto bright = sources.smoothedBright.load (std::memory_order_relaxed);
    s.filterType = choice<FilterType> (value (values.filterType));
    s.filterModel = choice<FilterModel> (value (values.filterModel));
    // Bright 0.5 leaves the cutoff as set, bright 1 multiplies it by about 3.48, and bright 0
    // divides it by the same factor. A 1000 Hz cutoff thus ranges from about 287 Hz to 3482 Hz,
    // always within 20 Hz to 20 kHz.
    s.filterCutoff = juce::jlimit (minimumCutoff, maximumCutoff,
                                   std::exp2 ((bright - 0.5f) * brightnessOctaves) * value (values.filterCutoff));
    s.filterResonance = value (values.filterResonance);
    s.filterDrive = value (values.filterDrive);
    s.filterKeytrack = value (values.filterKeytrack);
    s.filterEnvAmount = value (values.filterEnvAmt);

    // Presence shortens the attack above its middle and lengthens it below.
    const auto presence = sources.smoothedPresence.load (std::memory_order_relaxed);
    // Presence 1 scales the attack by 0.7 and presence 0 by 1.3, so a 0.1 s attack becomes 0.07 s
    // or 0.13 s before clamping.
    auto attack = juce::jlimit (minimumAttack, maximumAttack, (1.0f - (presence - 0.5f) * 0.6f) * value (values.attack));
    s.ampEnvelope = { attack, value (values.decay), value (values.sustain), value (values.release) };
    s.filterEnvelope = { value (values.filtAttack), value (values.filtDecay), value (values.filtSustain), value (values.filtRelease) };

    // Tremolo picking shapes every stroke itself: the envelope only has to open fast and stay open.
    const auto motion = sources.smoothedMotion.load (std::memory_order_relaxed);
    s.tremoloOn = isOn (values.tremoloOn);
    // Under tremolo the attack is capped, decay becomes 8 ms and sustain 1, while release keeps
    // the parameter's value. The filter envelope is left as read.
    if (s.tremoloOn)
        s.ampEnvelope = { juce::jmin (attack, SynthVoiceSettings::tremoloPickMaxAttack), tremoloPickDecay, 1.0f, s.ampEnvelope.release };
    // The synth uses the smoothed motion here, while the sampler push uses the raw knob.
    s.tremoloRate = tremoloRate (motion, value (values.tremoloRate));
    s.tremoloVolRand = clamp01 (value (values.tremoloVolRand));
    s.tremoloTimeRand = clamp01 (value (values.tremoloTimeRand));
    s.velocityToAttack = clamp01 (value (values.velocityToAttack));
    s.velocityToDrive = clamp01 (value (values.velocityToDrive));

    // One factor scales both LFO depths and the vibrato depth: motion 0 silences them, the middle
    // leaves them as set, and full motion doubles them.
    const auto depthFactor = motionFactor (motion);
    s.lfo1Wave = choice<LfoWaveform> (value (values.lfo1Wave));
    s.lfo1Dest = choice<LfoDestination> (value (values.lfo1Dest));
    s.lfo2Wave = choice<LfoWaveform> (value (values.lfo2Wave));
    s.lfo2Dest = choice<LfoDestination> (value (values.lfo2Dest));
    s.lfo1Rate = lfoRate (values.lfo1Sync, values.lfo1Div, values.lfo1Rate);
    s.lfo2Rate = lfoRate (values.lfo2Sync, values.lfo2Div, values.lfo2Rate);
    s.lfo1Depth = value (values.lfo1Depth) * depthFactor;
    s.lfo2Depth = value (values.lfo2Depth) * depthFactor;
    s.vibratoRate = value (values.vibratoRate);
    s.vibratoDepth = value (values.vibratoDepth) * depthFactor;

    s.glideMode = choice<GlideMode> (value (values.glideMode));
    s.glideTime = value (values.glideTime);
    s.velocityDepth = value (values.velocityDepth);
    s.velocityToFilter = value (values.velocityToFilter);
    // UNISON_VOICES counts extra voices, so raw 0 gives 1 voice, raw 6 gives 7, and anything above
    // is held at 7.
    s.unisonCount = juce::jlimit (1, maximumUnisonVoices, (int) value (values.unisonVoices) + 1);
    s.unisonSpread = value (values.unisonSpread);
    s.pitchEnvAmount = value (values.pitchEnvAmt);
    s.pitchEnvDecay = value (values.pitchEnvDecay);
    s.masterTune = value (values.masterTune);
    s.gain = value (values.gain);
    s.harmonicBank = sources.harmonicBank;
    return s;
}

void ParameterPush::readModulationAndDrawbars (SynthVoiceSettings& s) const
{
    // A missing slot pointer reads as 0, giving the enumerators with value 0 and an amount of 0.
    for (size_t j = 0; j < s.modSlots.size(); ++j)
        s.modSlots[j] = { choice<ModSource> (valueOf (sources.modSourceValues[j], 0.0f)),
                          choice<ModDestination> (valueOf (sources.modDestValues[j], 0.0f)),
                          valueOf (sources.modAmountValues[j], 0.0f) };
    // A missing drawbar pointer keeps the default the settings struct already holds.
    for (size_t j = 0; j < s.drawbars.size(); ++j)
        s.drawbars[j] = valueOf (sources.drawbarValues[j], s.drawbars[j]);
}

// With a kit the note start takes the sound from the drum piece; the push only sends the kit and
// neutral values, and every other setting keeps what the last synth block sent.
void ParameterPush::pushDrumKit (VeskSynthesiser& synth, DrumKitStyle kit) const
{
    // The variation is read once outside the loop, so every voice receives the same value.
    const auto variation = value (values.drumkitVar);
    forEachVoice<SynthVoice> (synth, [kit, variation] (SynthVoice& voice)
    {
        auto& s = voice.settings;
        s.drumKit = kit;
        s.drumKitVariation = variation;
        s.fmAmount = 0.0f;
        s.octaveLevel = 0.0f;
        s.pulseWidth = 0.5f;
        s.syncAmount = 0.0f;
        s.tremoloOn = false;
        s.tremoloRate = 9.0f;
        s.tremoloVolRand = 0.6f;
        s.tremoloTimeRand = 0.18f;
        s.filterModel = FilterModel::Ladder;
        // Every mod slot is made inert, with no source and an amount of 0; the destination is
        // irrelevant once the amount is 0.
        s.modSlots.fill ({ ModSource::None, ModDestination::Cutoff, 0.0f });
    });

    // Drums always play polyphonically, whatever the block set from the mono and glide parameters.
    synth.monoMode = false;
    synth.legatoMode = false;
}

void ParameterPush::pushSampler (VeskSampler& sampler, EngineMode engine) const
{
    // Any other engine mode is treated as drums for the sampler.
    const auto samplerMode = engine == EngineMode::Sampler;
    SamplerVoiceSettings fresh;

    // The tremolo of the sample voices belongs to Sampler mode alone; drums never get it.
    fresh.tremoloOn = samplerMode && isOn (values.tremoloOn);
    // With tremolo on, sustain is forced to 1 so that only the tremolo shapes the held level.
    fresh.envelope = { value (values.attack), value (values.decay), fresh.tremoloOn ? 1.0f : value (values.sustain), value (values.release) };
    // A gain of 0.5 gives a level of 0.8 in Sampler mode and 1.0 otherwise.
    fresh.level = value (values.gain) * (samplerMode ? samplerModeGain : drumModeSamplerGain);
    // The sampler follows the motion knob at once, not its smoothed value.
    fresh.tremoloRate = tremoloRate (value (values.macroMotion), value (values.tremoloRate));
    fresh.tremoloVolRand = clamp01 (value (values.tremoloVolRand));
    fresh.tremoloTimeRand = clamp01 (value (values.tremoloTimeRand));

    if (samplerMode)
    {
        fresh.sampleStart = value (values.sampleStart);
        fresh.sampleEnd = value (values.sampleEnd);
        fresh.loopStart = value (values.sampleLoopStart);
        fresh.loopEnd = value (values.sampleLoopEnd);
        fresh.tune = value (values.sampleTune);
        fresh.pan = value (values.samplePan);
        fresh.sampleLevel = value (values.sampleLevel);
        // These two use a strict greater-than, so a raw 0.5 counts as off here while isOn treats
        // it as on.
        fresh.reverse = value (values.sampleReverse) > 0.5f;
        fresh.oneShot = value (values.sampleOneshot) > 0.5f;
    }
    else
    {
        // Drum samples play whole, untuned, centred, at their own level and forwards.
        fresh.sampleStart = 0.0f;
        fresh.sampleEnd = 1.0f;
        fresh.loopStart = 0.0f;
        fresh.loopEnd = 1.0f;
        fresh.tune = 0.0f;
        fresh.pan = 0.0f;
        fresh.sampleLevel = 1.0f;
        fresh.reverse = false;
        fresh.oneShot = false;
    }

    // Each sampler voice receives a full copy of the same settings.
    forEachVoice<VeskSamplerVoice> (sampler, [&fresh] (VeskSamplerVoice& voice) { voice.settings = fresh; });
}
