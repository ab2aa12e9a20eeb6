#include "engine/processor/ParameterPush.h"
#include "engine/common/HostTiming.h"
#include "engine/synth/SynthVoice.h"
#include "engine/sampler/VeskSampler.h"
#include "engine/synth/VeskSynthesiser.h"

#include <cmath>

namespace
{
    constexpr float minimumLfoDivision = 0.0625f;
    constexpr float brightnessOctaves = 3.6f; // 2^1.8 up at full brightness, 2^-1.8 down at none
    constexpr float minimumCutoff = 20.0f, maximumCutoff = 20000.0f;
    constexpr float minimumAttack = 0.0005f, maximumAttack = 8.0f;
    constexpr float tremoloPickDecay = 0.008f;
    constexpr float minimumTremoloRate = 2.0f, maximumTremoloRate = 32.0f;
    constexpr int maximumUnisonVoices = 7;
    constexpr float drumModeSamplerGain = 2.0f, samplerModeGain = 1.6f;

    float clamp01 (float x) { return juce::jlimit (0.0f, 1.0f, x); }

    template <typename Choice>
    Choice choice (float raw) { return static_cast<Choice> ((int) raw); }

    // 0 with the motion macro at 0, 1 in the middle and 2 at full, rising smoothly.
    float motionFactor (float smoothedMotion)
    {
        const auto m = clamp01 (smoothedMotion);
        return 2.0f * m * m * (3.0f - 2.0f * m);
    }

    float tremoloRate (float motion, float rate)
    {
        return juce::jlimit (minimumTremoloRate, maximumTremoloRate, (motion * 0.6f + 0.7f) * rate);
    }

    float valueOf (const std::atomic<float>* value, float otherwise)
    {
        return value != nullptr ? value->load (std::memory_order_relaxed) : otherwise;
    }

    // The voice pointer is fetched under the synthesiser's lock (getVoice takes it) and written without
    // it: only the caller renders this synthesiser.
    template <typename Voice, typename Synth, typename Write>
    void forEachVoice (Synth& synth, Write&& write)
    {
        for (int i = 0; i < synth.getNumVoices(); ++i)
            if (auto* voice = dynamic_cast<Voice*> (synth.getVoice (i)))
                write (*voice);
    }
}

ParameterPush::ParameterPush (const ParameterPushSources& pushSources) : sources (pushSources) {}

float ParameterPush::raw (const char* parameterId) const
{
    return sources.parameters.getRawParameterValue (parameterId)->load (std::memory_order_relaxed);
}

bool ParameterPush::isOn (const char* parameterId) const
{
    return raw (parameterId) >= 0.5f;
}

double ParameterPush::beatsPerSecond() const
{
    auto bpm = sources.hostBpm.load (std::memory_order_relaxed);
    if (! std::isfinite (bpm) || bpm <= 0.0)
        bpm = HostTiming::fallbackBpm;
    return bpm / 60.0;
}

float ParameterPush::lfoRate (const char* syncId, const char* divisionId, const char* rateId) const
{
    if (! isOn (syncId))
        return raw (rateId);
    return (float) (beatsPerSecond() / juce::jmax (raw (divisionId), minimumLfoDivision));
}

void ParameterPush::pushSynth (VeskSynthesiser& synth) const
{
    if (const auto kit = (int) raw ("DRUMKIT"); kit >= 1)
    {
        pushDrumKit (synth, static_cast<DrumKitStyle> (juce::jmin (kit, (int) DrumKitStyle::Metal)));
        return;
    }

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
    s.drumKit = DrumKitStyle::Off;
    readModulationAndDrawbars (s);

    s.oscWaveform = choice<OscWaveform> (raw ("OSC_WAVEFORM"));
    s.osc2Waveform = choice<OscWaveform> (raw ("OSC2_WAVEFORM"));
    s.osc2Pitch = raw ("OSC2_PITCH");
    s.osc2Fine = raw ("OSC2_FINE");
    s.oscMix = raw ("OSC_MIX");
    s.fmAmount = raw ("FM_AMOUNT");
    s.octaveLevel = raw ("OCTAVE_LEVEL");
    s.pulseWidth = raw ("PULSE_WIDTH");
    s.wtPosition = raw ("WT_POSITION");
    s.syncAmount = raw ("SYNC_AMOUNT");
    s.detune = raw ("DETUNE");
    s.subLevel = raw ("SUB_LEVEL");
    s.subDrive = clamp01 (raw ("SUB_DRIVE"));
    s.noiseLevel = raw ("NOISE_LEVEL");
    s.attackNoise = raw ("ATTACK_NOISE");
    s.attackNoiseDecay = juce::jmax (raw ("ATTACK_NOISE_DECAY"), 0.001f);
    s.attackNoiseTone = clamp01 (raw ("ATTACK_NOISE_TONE"));
    s.releaseNoise = raw ("RELEASE_NOISE");
    s.fretNoise = raw ("FRET_NOISE");
    s.stringDispersion = raw ("STRING_DISPERSION");

    const auto bright = sources.smoothedBright.load (std::memory_order_relaxed);
    s.filterType = choice<FilterType> (raw ("FILTER_TYPE"));
    s.filterModel = choice<FilterModel> (raw ("FILTER_MODEL"));
    s.filterCutoff = juce::jlimit (minimumCutoff, maximumCutoff,
                                   std::exp2 ((bright - 0.5f) * brightnessOctaves) * raw ("FILTER_CUTOFF"));
    s.filterResonance = raw ("FILTER_RESONANCE");
    s.filterDrive = raw ("FILTER_DRIVE");
    s.filterKeytrack = raw ("FILTER_KEYTRACK");
    s.filterEnvAmount = raw ("FILTER_ENV_AMT");

    // Presence shortens the attack above its middle and lengthens it below.
    const auto presence = sources.smoothedPresence.load (std::memory_order_relaxed);
    auto attack = juce::jlimit (minimumAttack, maximumAttack, (1.0f - (presence - 0.5f) * 0.6f) * raw ("ATTACK"));
    s.ampEnvelope = { attack, raw ("DECAY"), raw ("SUSTAIN"), raw ("RELEASE") };
    s.filterEnvelope = { raw ("FILT_ATTACK"), raw ("FILT_DECAY"), raw ("FILT_SUSTAIN"), raw ("FILT_RELEASE") };

    // Tremolo picking shapes every stroke itself: the envelope only has to open fast and stay open.
    const auto motion = sources.smoothedMotion.load (std::memory_order_relaxed);
    s.tremoloOn = isOn ("TREMOLO_ON");
    if (s.tremoloOn)
        s.ampEnvelope = { juce::jmin (attack, SynthVoiceSettings::tremoloPickMaxAttack), tremoloPickDecay, 1.0f, s.ampEnvelope.release };
    s.tremoloRate = tremoloRate (motion, raw ("TREMOLO_RATE"));
    s.tremoloVolRand = clamp01 (raw ("TREMOLO_VOL_RAND"));
    s.tremoloTimeRand = clamp01 (raw ("TREMOLO_TIME_RAND"));
    s.velocityToAttack = clamp01 (raw ("VELOCITY_TO_ATTACK"));
    s.velocityToDrive = clamp01 (raw ("VELOCITY_TO_DRIVE"));

    const auto depthFactor = motionFactor (motion);
    s.lfo1Wave = choice<LfoWaveform> (raw ("LFO1_WAVE"));
    s.lfo1Dest = choice<LfoDestination> (raw ("LFO1_DEST"));
    s.lfo2Wave = choice<LfoWaveform> (raw ("LFO2_WAVE"));
    s.lfo2Dest = choice<LfoDestination> (raw ("LFO2_DEST"));
    s.lfo1Rate = lfoRate ("LFO1_SYNC", "LFO1_DIV", "LFO1_RATE");
    s.lfo2Rate = lfoRate ("LFO2_SYNC", "LFO2_DIV", "LFO2_RATE");
    s.lfo1Depth = raw ("LFO1_DEPTH") * depthFactor;
    s.lfo2Depth = raw ("LFO2_DEPTH") * depthFactor;
    s.vibratoRate = raw ("VIBRATO_RATE");
    s.vibratoDepth = raw ("VIBRATO_DEPTH") * depthFactor;

    s.glideMode = choice<GlideMode> (raw ("GLIDE_MODE"));
    s.glideTime = raw ("GLIDE_TIME");
    s.velocityDepth = raw ("VELOCITY_DEPTH");
    s.velocityToFilter = raw ("VELOCITY_TO_FILTER");
    s.unisonCount = juce::jlimit (1, maximumUnisonVoices, (int) raw ("UNISON_VOICES") + 1);
    s.unisonSpread = raw ("UNISON_SPREAD");
    s.pitchEnvAmount = raw ("PITCH_ENV_AMT");
    s.pitchEnvDecay = raw ("PITCH_ENV_DECAY");
    s.masterTune = raw ("MASTER_TUNE");
    s.gain = raw ("GAIN");
    s.harmonicBank = sources.harmonicBank;
    return s;
}

void ParameterPush::readModulationAndDrawbars (SynthVoiceSettings& s) const
{
    for (size_t j = 0; j < s.modSlots.size(); ++j)
        s.modSlots[j] = { choice<ModSource> (valueOf (sources.modSourceValues[j], 0.0f)),
                          choice<ModDestination> (valueOf (sources.modDestValues[j], 0.0f)),
                          valueOf (sources.modAmountValues[j], 0.0f) };
    for (size_t j = 0; j < s.drawbars.size(); ++j)
        s.drawbars[j] = valueOf (sources.drawbarValues[j], s.drawbars[j]);
}

// With a kit the note start takes the sound from the drum piece; the push only sends the kit and
// neutral values, and every other setting keeps what the last synth block sent.
void ParameterPush::pushDrumKit (VeskSynthesiser& synth, DrumKitStyle kit) const
{
    const auto variation = raw ("DRUMKIT_VAR");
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
        s.modSlots.fill ({ ModSource::None, ModDestination::Cutoff, 0.0f });
    });

    // Drums always play polyphonically, whatever the block set from the mono and glide parameters.
    synth.monoMode = false;
    synth.legatoMode = false;
}

void ParameterPush::pushSampler (VeskSampler& sampler, EngineMode engine) const
{
    const auto samplerMode = engine == EngineMode::Sampler;
    SamplerVoiceSettings fresh;

    // The tremolo of the sample voices belongs to Sampler mode alone; drums never get it.
    fresh.tremoloOn = samplerMode && isOn ("TREMOLO_ON");
    fresh.envelope = { raw ("ATTACK"), raw ("DECAY"), fresh.tremoloOn ? 1.0f : raw ("SUSTAIN"), raw ("RELEASE") };
    fresh.level = raw ("GAIN") * (samplerMode ? samplerModeGain : drumModeSamplerGain);
    // The sampler follows the motion knob at once, not its smoothed value.
    fresh.tremoloRate = tremoloRate (raw ("MACRO_MOTION"), raw ("TREMOLO_RATE"));
    fresh.tremoloVolRand = clamp01 (raw ("TREMOLO_VOL_RAND"));
    fresh.tremoloTimeRand = clamp01 (raw ("TREMOLO_TIME_RAND"));

    if (samplerMode)
    {
        fresh.sampleStart = raw ("SAMPLE_START");
        fresh.sampleEnd = raw ("SAMPLE_END");
        fresh.loopStart = raw ("SAMPLE_LOOP_START");
        fresh.loopEnd = raw ("SAMPLE_LOOP_END");
        fresh.tune = raw ("SAMPLE_TUNE");
        fresh.pan = raw ("SAMPLE_PAN");
        fresh.sampleLevel = raw ("SAMPLE_LEVEL");
        fresh.reverse = raw ("SAMPLE_REVERSE") > 0.5f;
        fresh.oneShot = raw ("SAMPLE_ONESHOT") > 0.5f;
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

    forEachVoice<VeskSamplerVoice> (sampler, [&fresh] (VeskSamplerVoice& voice) { voice.settings = fresh; });
}
