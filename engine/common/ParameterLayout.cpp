/*
 * Builds the host-facing parameter layout from tables of specs, one per parameter, plus numbered
 * families. These are drawbars, three-parameter mod slots, gate steps and gate retriggers.
 * makeParameter turns each spec into a float, choice, bool or int parameter, and all of them have
 * ID version 1. Parameters are added in a fixed order: voice and effects, drawbars, mod slots,
 * delay and gate, gate steps, gate retriggers, then performance and sample. That order is the
 * index order a host sees, so inserting one in the middle shifts every later index. Choice lists
 * must keep the order of their enums in EngineTypes.h, whose values are read as truncated choice
 * indices.
 */
#include "engine/common/ParameterLayout.h"

#include <vector>

namespace
{
    // Selects which parameter class makeParameter builds from a spec.
    enum class Kind { Float, Choice, Bool, Int };

    // Each kind reads different fields. A float uses start, end, interval, skew and defaultValue.
    // A choice uses choices and truncates defaultValue to an index. A bool is on when defaultValue
    // is at least 0.5. An int truncates start, end and defaultValue.
    struct ParameterSpec
    {
        const char* id;
        const char* name;
        Kind kind;
        // The defaults describe a linear 0..1 range with no snapping, which only float parameters
        // use.
        float start = 0.0f, end = 1.0f, interval = 0.0f, skew = 1.0f;
        float defaultValue = 0.0f;
        juce::StringArray choices {};
    };

    // The arguments put defaultValue before skew, while the struct stores skew first; the brace
    // order below follows the struct. A skew of 1 gives a linear mapping.
    ParameterSpec floatParam (const char* id, const char* name, float start, float end, float interval,
                              float defaultValue, float skew = 1.0f)
    {
        return { id, name, Kind::Float, start, end, interval, skew, defaultValue, {} };
    }

    // The default index is stored as a float and truncated back to an int in makeParameter; the
    // range fields stay unused.
    ParameterSpec choiceParam (const char* id, const char* name, juce::StringArray choices, int defaultIndex = 0)
    {
        return { id, name, Kind::Choice, 0.0f, 1.0f, 0.0f, 1.0f, (float) defaultIndex, std::move (choices) };
    }

    // The interval of 1 and a default of 0 or 1 mirror a two-state value.
    ParameterSpec boolParam (const char* id, const char* name, bool defaultOn = false)
    {
        return { id, name, Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, defaultOn ? 1.0f : 0.0f, {} };
    }

    // Minimum, maximum and default are stored as floats and truncated back, which is exact for
    // small integers.
    ParameterSpec intParam (const char* id, const char* name, int minimum, int maximum, int defaultValue)
    {
        return { id, name, Kind::Int, (float) minimum, (float) maximum, 1.0f, 1.0f, (float) defaultValue, {} };
    }

    // The order must match OscWaveform, because a waveform choice's index is read as that enum.
    const juce::StringArray waveformChoices { "Sine", "Saw", "Square", "Triangle", "Wavetable", "Terrain",
                                              "Organ", "Resynth", "String" };
    const juce::StringArray lfoWaveChoices { "Sine", "Triangle", "Saw", "Square", "S&&H" };
    // The order matches LfoDestination, including "Both" for both cutoff and pitch.
    const juce::StringArray lfoDestinationChoices { "Cutoff", "Pitch", "Both", "Osc Mix", "FM", "Tremolo",
                                                    "PWM", "WT Pos", "Sync" };
    // The order matches ModSource, where "Off" is index 0, None.
    const juce::StringArray modSourceChoices { "Off", "LFO1", "LFO2", "Filt Env", "Amp Env", "Velocity",
                                               "Mod Wheel", "Random" };
    // The order matches ModDestination; "Reso" and "Amp" are indices 9 and 10.
    const juce::StringArray modDestinationChoices { "Cutoff", "Pitch", "Both", "Osc Mix", "FM", "Tremolo",
                                                    "PWM", "WT Pos", "Sync", "Reso", "Amp" };

    // The footage string only feeds the display name; the level is the default of that drawbar.
    struct Drawbar { const char* footage; float defaultLevel; };
    // Sized by the drawbar family count and indexed by n - 1 for drawbar n.
    const Drawbar drawbars[ParameterLayoutFamilies::numDrawbars] {
        { "16'", 0.8f }, { "5 1/3'", 0.6f }, { "8'", 1.0f }, { "4'", 0.8f }, { "2 2/3'", 0.4f },
        { "2'", 0.5f }, { "1 3/5'", 0.2f }, { "1 1/3'", 0.2f }, { "1'", 0.4f }
    };

    // Entries become host parameters in this order, ahead of every family.
    std::vector<ParameterSpec> voiceAndEffectParameters()
    {
        return {
            choiceParam ("MODE", "Mode", { "Synth", "Sampler", "Drum" }),
            boolParam ("MONO_MODE", "Monophonic"),
            choiceParam ("OSC_WAVEFORM", "Osc 1 Waveform", waveformChoices),
            choiceParam ("OSC2_WAVEFORM", "Osc 2 Waveform", waveformChoices),
            floatParam ("OSC2_PITCH", "Osc 2 Pitch", -24.0f, 24.0f, 1.0f, 0.0f),
            floatParam ("OSC2_FINE", "Osc 2 Fine", -100.0f, 100.0f, 1.0f, 0.0f),
            floatParam ("OSC_MIX", "Osc Mix", 0.0f, 1.0f, 0.01f, 0.0f),
            floatParam ("DETUNE", "Detune", 0.0f, 1.0f, 0.01f, 0.0f),
            floatParam ("SUB_LEVEL", "Sub Level", 0.0f, 1.0f, 0.01f, 0.0f),
            floatParam ("NOISE_LEVEL", "Noise Level", 0.0f, 1.0f, 0.01f, 0.0f),
            floatParam ("ATTACK_NOISE", "Attack Noise", 0.0f, 1.0f, 0.01f, 0.0f),
            floatParam ("ATTACK_NOISE_DECAY", "Attack Noise Decay", 0.003f, 0.12f, 0.001f, 0.02f),
            floatParam ("ATTACK_NOISE_TONE", "Attack Noise Tone", 0.0f, 1.0f, 0.01f, 0.5f),
            floatParam ("RELEASE_NOISE", "Release Noise", 0.0f, 1.0f, 0.01f, 0.0f),
            floatParam ("FRET_NOISE", "Fret Noise", 0.0f, 1.0f, 0.01f, 0.0f),
            floatParam ("SUB_DRIVE", "Sub Drive", 0.0f, 1.0f, 0.01f, 0.0f),
            floatParam ("VELOCITY_TO_ATTACK", "Velocity to Attack", 0.0f, 1.0f, 0.01f, 0.0f),
            floatParam ("VELOCITY_TO_DRIVE", "Velocity to Drive", 0.0f, 1.0f, 0.01f, 0.0f),
            floatParam ("FILTER_CUTOFF", "Filter Cutoff", 20.0f, 20000.0f, 1.0f, 20000.0f, 0.25f),
            floatParam ("FILTER_RESONANCE", "Filter Resonance", 0.0f, 1.0f, 0.01f, 0.0f),
            choiceParam ("FILTER_TYPE", "Filter Type", { "LP24", "LP12", "HP24", "HP12", "BP24", "Notch" }),
            choiceParam ("FILTER_MODEL", "Filter Model", { "Ladder", "Clean" }),
            floatParam ("FILTER_DRIVE", "Filter Drive", 0.0f, 1.0f, 0.01f, 0.0f),
            floatParam ("FILTER_KEYTRACK", "Filter Key Track", 0.0f, 1.0f, 0.01f, 0.0f),
            floatParam ("ATTACK", "Attack", 0.001f, 5.0f, 0.001f, 0.01f, 0.3f),
            floatParam ("DECAY", "Decay", 0.001f, 5.0f, 0.001f, 0.1f, 0.3f),
            floatParam ("SUSTAIN", "Sustain", 0.0f, 1.0f, 0.01f, 0.8f),
            floatParam ("RELEASE", "Release", 0.001f, 5.0f, 0.001f, 0.3f, 0.3f),
            floatParam ("FILT_ATTACK", "Filter Env Attack", 0.001f, 5.0f, 0.001f, 0.001f, 0.3f),
            floatParam ("FILT_DECAY", "Filter Env Decay", 0.001f, 5.0f, 0.001f, 0.1f, 0.3f),
            floatParam ("FILT_SUSTAIN", "Filter Env Sustain", 0.0f, 1.0f, 0.01f, 0.5f),
            floatParam ("FILT_RELEASE", "Filter Env Release", 0.001f, 5.0f, 0.001f, 0.3f, 0.3f),
            floatParam ("FILTER_ENV_AMT", "Filter Env Amount", -1.0f, 1.0f, 0.01f, 0.0f),
            floatParam ("LFO1_RATE", "LFO Rate", 0.01f, 20.0f, 0.01f, 1.0f, 0.4f),
            floatParam ("LFO1_DEPTH", "LFO Depth", 0.0f, 1.0f, 0.01f, 0.0f),
            choiceParam ("LFO1_WAVE", "LFO Waveform", lfoWaveChoices),
            choiceParam ("LFO1_DEST", "LFO Destination", lfoDestinationChoices),
            boolParam ("LFO1_SYNC", "LFO Sync"),
            floatParam ("LFO1_DIV", "LFO Division", 0.0625f, 8.0f, 0.0001f, 1.0f, 0.4f),
            floatParam ("LFO2_RATE", "LFO2 Rate", 0.01f, 20.0f, 0.01f, 1.0f, 0.4f),
            floatParam ("LFO2_DEPTH", "LFO2 Depth", 0.0f, 1.0f, 0.01f, 0.0f),
            choiceParam ("LFO2_WAVE", "LFO2 Waveform", lfoWaveChoices),
            choiceParam ("LFO2_DEST", "LFO2 Destination", lfoDestinationChoices, 1),
            boolParam ("LFO2_SYNC", "LFO2 Sync"),
            floatParam ("LFO2_DIV", "LFO2 Division", 0.0625f, 8.0f, 0.0001f, 1.0f, 0.4f),
            floatParam ("VIBRATO_RATE", "Vibrato Rate", 0.1f, 10.0f, 0.1f, 5.0f),
            floatParam ("VIBRATO_DEPTH", "Vibrato Depth", 0.0f, 1.0f, 0.01f, 0.0f),
            floatParam ("GLIDE_TIME", "Glide Time", 0.0f, 1.0f, 0.01f, 0.0f),
            choiceParam ("GLIDE_MODE", "Glide Mode", { "Off", "On", "Legato" }, 1),
            floatParam ("VELOCITY_DEPTH", "Velocity Depth", 0.0f, 1.0f, 0.01f, 1.0f),
            floatParam ("VELOCITY_TO_FILTER", "Velocity to Filter", 0.0f, 1.0f, 0.01f, 0.0f),
            choiceParam ("UNISON_VOICES", "Unison Voices", { "1", "2", "3", "4", "5", "6", "7" }),
            floatParam ("UNISON_SPREAD", "Unison Spread", 0.0f, 1.0f, 0.01f, 0.0f),
            floatParam ("MASTER_TUNE", "Master Tune", -100.0f, 100.0f, 1.0f, 0.0f),
            floatParam ("PITCH_ENV_AMT", "Pitch Env Amount", -24.0f, 24.0f, 0.1f, 0.0f),
            floatParam ("PITCH_ENV_DECAY", "Pitch Env Decay", 0.001f, 1.0f, 0.001f, 0.05f, 0.3f),
            floatParam ("STEREO_WIDTH", "Stereo Width", 0.0f, 2.0f, 0.01f, 1.0f),
            floatParam ("EQ_LOW", "EQ Low", -12.0f, 12.0f, 0.1f, 0.0f),
            floatParam ("EQ_HIGH", "EQ High", -12.0f, 12.0f, 0.1f, 0.0f),
            floatParam ("GAIN", "Master Gain", 0.0f, 1.0f, 0.01f, 0.5f),
            floatParam ("COMP_AMOUNT", "Compressor", 0.0f, 1.0f, 0.01f, 0.0f),
            floatParam ("DRIVE", "Drive", 0.0f, 1.0f, 0.01f, 0.0f),
            floatParam ("CHORUS_RATE", "Chorus Rate", 0.1f, 5.0f, 0.1f, 1.0f),
            floatParam ("CHORUS_DEPTH", "Chorus Depth", 0.0f, 1.0f, 0.01f, 0.0f),
            floatParam ("CHORUS_MIX", "Chorus Mix", 0.0f, 1.0f, 0.01f, 0.0f),
            floatParam ("REVERB_SIZE", "Reverb Size", 0.0f, 1.0f, 0.01f, 0.3f),
            floatParam ("REVERB_MIX", "Reverb Mix", 0.0f, 1.0f, 0.01f, 0.0f),
            floatParam ("REVERB_SHIMMER", "Reverb Shimmer", 0.0f, 1.0f, 0.01f, 0.0f),
            floatParam ("BODY", "Body Resonance", 0.0f, 1.0f, 0.01f, 0.0f),
            floatParam ("PIANO_RESONANCE", "Sympathetic Resonance", 0.0f, 1.0f, 0.01f, 0.0f),
            choiceParam ("LESLIE", "Leslie", { "Off", "Slow", "Fast" }),
            floatParam ("STRING_DISPERSION", "String Inharmonicity", 0.0f, 1.0f, 0.01f, 0.0f),
        };
    }

    // These come after the mod slots and before the gate step family.
    std::vector<ParameterSpec> delayAndGateParameters()
    {
        return {
            floatParam ("DELAY_TIME", "Delay Time", 0.01f, 1.0f, 0.01f, 0.3f),
            floatParam ("DELAY_FEEDBACK", "Delay Feedback", 0.0f, 0.9f, 0.01f, 0.3f),
            floatParam ("DELAY_MIX", "Delay Mix", 0.0f, 1.0f, 0.01f, 0.0f),
            boolParam ("DELAY_SYNC", "Delay Sync"),
            floatParam ("DELAY_DIVISION", "Delay Beats", 0.1f, 8.0f, 0.01f, 1.0f, 0.5f),
            boolParam ("GATE_ON", "Gate On"),
        };
    }

    // "Off" takes index 0 and the genres follow from 1, matching DrumKitStyle, where Rock is 1 and
    // Metal is 12.
    juce::StringArray drumKitChoices()
    {
        juce::StringArray choices { "Off" };
        choices.addArray (drumKitGenreNames());
        return choices;
    }

    // This list comes last, after the gate retrigger family.
    std::vector<ParameterSpec> performanceAndSampleParameters()
    {
        return {
            choiceParam ("DRUMKIT", "Drum Kit", drumKitChoices()),
            floatParam ("DRUMKIT_VAR", "Drum Kit Variation", 0.0f, 1.0f, 0.001f, 0.0f),
            floatParam ("FM_AMOUNT", "FM Amount", 0.0f, 1.0f, 0.001f, 0.0f),
            floatParam ("OCTAVE_LEVEL", "Octave Layer", 0.0f, 1.0f, 0.001f, 0.0f),
            floatParam ("PULSE_WIDTH", "Pulse Width", 0.05f, 0.95f, 0.001f, 0.5f),
            floatParam ("WT_POSITION", "Wavetable Position", 0.0f, 1.0f, 0.001f, 0.0f),
            floatParam ("SYNC_AMOUNT", "Sync Amount", 0.0f, 1.0f, 0.001f, 0.0f),
            boolParam ("ARP_ON", "Arp On"),
            choiceParam ("ARP_RATE", "Arp Rate", { "1/4", "1/8", "1/8T", "1/16", "1/16T", "1/32" }, 3),
            choiceParam ("ARP_MODE", "Arp Mode", { "Up", "Down", "Up/Down", "Random", "As Played" }),
            intParam ("ARP_OCTAVES", "Arp Octaves", 1, 4, 1),
            floatParam ("ARP_GATE", "Arp Gate", 0.1f, 1.0f, 0.01f, 0.6f),
            boolParam ("STRUM_ON", "Strum On"),
            floatParam ("STRUM_TIME", "Strum Time", 2.0f, 140.0f, 1.0f, 35.0f),
            choiceParam ("STRUM_DIR", "Strum Direction", { "Up", "Down", "Alternate" }),
            boolParam ("TREMOLO_ON", "Tremolo Pluck"),
            floatParam ("TREMOLO_RATE", "Tremolo Rate", 3.0f, 32.0f, 0.1f, 9.0f),
            floatParam ("TREMOLO_VOL_RAND", "Tremolo Repeat Level", 0.0f, 1.0f, 0.01f, 0.85f),
            floatParam ("TREMOLO_TIME_RAND", "Tremolo Time Random", 0.0f, 1.0f, 0.01f, 0.2f),
            floatParam ("MACRO_BRIGHT", "MACRO_BRIGHT", 0.0f, 1.0f, 0.001f, 0.5f),
            floatParam ("MACRO_MOTION", "MACRO_MOTION", 0.0f, 1.0f, 0.001f, 0.5f),
            floatParam ("MACRO_SPACE", "MACRO_SPACE", 0.0f, 1.0f, 0.001f, 0.5f),
            floatParam ("MACRO_PRESENCE", "MACRO_PRESENCE", 0.0f, 1.0f, 0.001f, 0.5f),
            floatParam ("SAMPLE_START", "Sample Start", 0.0f, 1.0f, 0.001f, 0.0f),
            floatParam ("SAMPLE_END", "Sample End", 0.0f, 1.0f, 0.001f, 1.0f),
            floatParam ("SAMPLE_LOOP_START", "Loop Start", 0.0f, 1.0f, 0.001f, 0.0f),
            floatParam ("SAMPLE_LOOP_END", "Loop End", 0.0f, 1.0f, 0.001f, 1.0f),
            floatParam ("SAMPLE_TUNE", "Sample Tune", -24.0f, 24.0f, 0.01f, 0.0f),
            floatParam ("SAMPLE_PAN", "Sample Pan", -1.0f, 1.0f, 0.01f, 0.0f),
            floatParam ("SAMPLE_LEVEL", "Sample Level", 0.0f, 2.0f, 0.01f, 1.0f),
            boolParam ("SAMPLE_REVERSE", "Sample Reverse"),
            boolParam ("SAMPLE_ONESHOT", "Sample One-Shot"),
        };
    }

    // Every parameter gets ID version 1. A float is not built inside the switch; it falls through
    // to the code after it, which is the only path that passes interval and skew.
    std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterSpec& spec)
    {
        const juce::ParameterID id { spec.id, 1 };
        switch (spec.kind)
        {
            case Kind::Choice:
                return std::make_unique<juce::AudioParameterChoice> (id, spec.name, spec.choices, (int) spec.defaultValue);
            case Kind::Bool:
                return std::make_unique<juce::AudioParameterBool> (id, spec.name, spec.defaultValue >= 0.5f);
            case Kind::Int:
                return std::make_unique<juce::AudioParameterInt> (id, spec.name, (int) spec.start, (int) spec.end,
                                                                  (int) spec.defaultValue);
            case Kind::Float:
                break;
        }
        return std::make_unique<juce::AudioParameterFloat> (
            id, spec.name, juce::NormalisableRange<float> (spec.start, spec.end, spec.interval, spec.skew),
            spec.defaultValue);
    }

    // Parameters are appended in spec order, so the vector's order becomes host order.
    void addAll (juce::AudioProcessorValueTreeState::ParameterLayout& layout, const std::vector<ParameterSpec>& specs)
    {
        for (const auto& spec : specs)
            layout.add (makeParameter (spec));
    }
}

namespace ParameterLayoutFamilies
{
    // Family IDs count from 1: drawbarId(3) is "DRAWBAR_3" and modSourceId(2) is "MOD2_SRC". These
    // strings are the keys that saved state and hosts match against.
    juce::String drawbarId (int n)        { return "DRAWBAR_" + juce::String (n); }
    juce::String modSourceId (int n)      { return "MOD" + juce::String (n) + "_SRC"; }
    juce::String modDestinationId (int n) { return "MOD" + juce::String (n) + "_DST"; }
    juce::String modAmountId (int n)      { return "MOD" + juce::String (n) + "_AMT"; }
    juce::String gateStepId (int n)       { return "GATE_STEP_" + juce::String (n); }
    juce::String gateRetrigId (int n)     { return "GATE_RETRIG_" + juce::String (n); }
}

// The call order here fixes the host index of every parameter; see the overview for the sequence.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    using namespace ParameterLayoutFamilies;
    using Float = juce::AudioParameterFloat;
    using Choice = juce::AudioParameterChoice;

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    addAll (layout, voiceAndEffectParameters());

    // Drawbar n is named from footage n - 1, so drawbar 1 is "Drawbar 16'", with a range of 0..1
    // in steps of 0.01.
    for (int n = 1; n <= numDrawbars; ++n)
        layout.add (std::make_unique<Float> (juce::ParameterID { drawbarId (n), 1 },
                                             juce::String ("Drawbar ") + drawbars[n - 1].footage,
                                             juce::NormalisableRange<float> (0.0f, 1.0f, 0.01f),
                                             drawbars[n - 1].defaultLevel));

    // Each slot adds source, destination and amount together, so the three parameters of a slot
    // sit next to each other in host order.
    for (int n = 1; n <= numModSlots; ++n)
    {
        const auto slot = "Mod " + juce::String (n);
        // The source defaults to index 0, "Off", so a new slot does nothing.
        layout.add (std::make_unique<Choice> (juce::ParameterID { modSourceId (n), 1 }, slot + " Source",
                                              modSourceChoices, 0));
        // The destination defaults to index 0, "Cutoff".
        layout.add (std::make_unique<Choice> (juce::ParameterID { modDestinationId (n), 1 }, slot + " Dest",
                                              modDestinationChoices, 0));
        // The amount is bipolar, from -1 to 1, and starts at 0.
        layout.add (std::make_unique<Float> (juce::ParameterID { modAmountId (n), 1 }, slot + " Amount",
                                             juce::NormalisableRange<float> (-1.0f, 1.0f, 0.01f), 0.0f));
    }

    addAll (layout, delayAndGateParameters());

    // Every gate step is added before any retrigger, so the two families form separate runs. Each
    // step is an int from 0 to 3 and defaults to 3.
    for (int n = 1; n <= numGateSteps; ++n)
        layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { gateStepId (n), 1 },
                                                               "Gate Step " + juce::String (n), 0, 3, 3));
    // Every retrigger defaults to true.
    for (int n = 1; n <= numGateSteps; ++n)
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { gateRetrigId (n), 1 },
                                                                "Gate Retrig " + juce::String (n), true));

    addAll (layout, performanceAndSampleParameters());
    return layout;
}

// A function-local static, built once on first use; drumKitChoices reads it while the layout is
// built. Its order sets DRUMKIT indices 1..12.
const juce::StringArray& drumKitGenreNames()
{
    static const juce::StringArray genres { "Rock", "Pop", "Rap", "Trap", "Jazz", "Classical", "Funk", "House",
                                            "Techno", "Electronic", "Latin", "Metal" };
    return genres;
}
