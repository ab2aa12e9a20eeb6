/*
 * Checks the processor's full host-facing parameter list: its count, and for each 1-based host
 * slot the ID, display name, parameter class, range, default and version hint. A table covers the
 * standalone parameters. Loops cover the numbered drawbar, modulation-slot and gate families that
 * fill the gaps between table entries. Another test checks skewed mapping, integer read-back and
 * choice read-back through the processor's parameters object. The last test checks how a raw mode
 * value becomes an engine mode.
 */
#include "engine/processor/AmbrelProcessor.h"

#include <gtest/gtest.h>

namespace
{
    // Parameter class as kindOf reports it; Float also stands for any ranged parameter that is not
    // a choice, bool or int.
    enum class Kind { Float, Choice, Bool, Int };

    // One row of the expected layout. Interval and skew are compared only for Float rows and
    // choices only for Choice rows, so other rows carry placeholder values in those fields.
    struct Expected
    {
        // Host position counted from 1, as the host shows it; at() subtracts one before indexing.
        int index;
        const char* id;
        const char* name;
        Kind kind;
        // Raw, unnormalised range ends and default. For a choice the range runs from 0 to count
        // minus 1 and the default is an index, so LFO2_DEST's 1.0 selects Pitch, ARP_RATE's 3.0
        // selects 1/16 and GLIDE_MODE's 1.0 selects On.
        float start, end, interval, skew, defaultValue;
        std::vector<const char*> choices;
    };

    // Every parameter outside the indexed families, with its host index (1-based).
    const std::vector<Expected> expectedParameters {
    { 1, "MODE", "Mode", Kind::Choice, 0.0f, 2.0f, 1.0f, 1.0f, 0.0f, { "Synth", "Sampler", "Drum" } },
    { 2, "MONO_MODE", "Monophonic", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, {} },
    { 3, "OSC_WAVEFORM", "Osc 1 Waveform", Kind::Choice, 0.0f, 8.0f, 1.0f, 1.0f, 0.0f, { "Sine", "Saw", "Square", "Triangle", "Wavetable", "Terrain", "Organ", "Resynth", "String" } },
    { 4, "OSC2_WAVEFORM", "Osc 2 Waveform", Kind::Choice, 0.0f, 8.0f, 1.0f, 1.0f, 0.0f, { "Sine", "Saw", "Square", "Triangle", "Wavetable", "Terrain", "Organ", "Resynth", "String" } },
    { 5, "OSC2_PITCH", "Osc 2 Pitch", Kind::Float, -24.0f, 24.0f, 1.0f, 1.0f, 0.0f, {} },
    { 6, "OSC2_FINE", "Osc 2 Fine", Kind::Float, -100.0f, 100.0f, 1.0f, 1.0f, 0.0f, {} },
    { 7, "OSC_MIX", "Osc Mix", Kind::Float, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f, {} },
    { 8, "DETUNE", "Detune", Kind::Float, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f, {} },
    { 9, "SUB_LEVEL", "Sub Level", Kind::Float, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f, {} },
    { 10, "NOISE_LEVEL", "Noise Level", Kind::Float, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f, {} },
    { 11, "ATTACK_NOISE", "Attack Noise", Kind::Float, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f, {} },
    { 12, "ATTACK_NOISE_DECAY", "Attack Noise Decay", Kind::Float, 0.003f, 0.12f, 0.001f, 1.0f, 0.02f, {} },
    { 13, "ATTACK_NOISE_TONE", "Attack Noise Tone", Kind::Float, 0.0f, 1.0f, 0.01f, 1.0f, 0.5f, {} },
    { 14, "RELEASE_NOISE", "Release Noise", Kind::Float, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f, {} },
    { 15, "FRET_NOISE", "Fret Noise", Kind::Float, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f, {} },
    { 16, "SUB_DRIVE", "Sub Drive", Kind::Float, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f, {} },
    { 17, "VELOCITY_TO_ATTACK", "Velocity to Attack", Kind::Float, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f, {} },
    { 18, "VELOCITY_TO_DRIVE", "Velocity to Drive", Kind::Float, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f, {} },
    { 19, "FILTER_CUTOFF", "Filter Cutoff", Kind::Float, 20.0f, 20000.0f, 1.0f, 0.25f, 20000.0f, {} },
    { 20, "FILTER_RESONANCE", "Filter Resonance", Kind::Float, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f, {} },
    { 21, "FILTER_TYPE", "Filter Type", Kind::Choice, 0.0f, 5.0f, 1.0f, 1.0f, 0.0f, { "LP24", "LP12", "HP24", "HP12", "BP24", "Notch" } },
    { 22, "FILTER_MODEL", "Filter Model", Kind::Choice, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, { "Ladder", "Clean" } },
    { 23, "FILTER_DRIVE", "Filter Drive", Kind::Float, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f, {} },
    { 24, "FILTER_KEYTRACK", "Filter Key Track", Kind::Float, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f, {} },
    { 25, "ATTACK", "Attack", Kind::Float, 0.001f, 5.0f, 0.001f, 0.3f, 0.01f, {} },
    { 26, "DECAY", "Decay", Kind::Float, 0.001f, 5.0f, 0.001f, 0.3f, 0.1f, {} },
    { 27, "SUSTAIN", "Sustain", Kind::Float, 0.0f, 1.0f, 0.01f, 1.0f, 0.8f, {} },
    { 28, "RELEASE", "Release", Kind::Float, 0.001f, 5.0f, 0.001f, 0.3f, 0.3f, {} },
    { 29, "FILT_ATTACK", "Filter Env Attack", Kind::Float, 0.001f, 5.0f, 0.001f, 0.3f, 0.001f, {} },
    { 30, "FILT_DECAY", "Filter Env Decay", Kind::Float, 0.001f, 5.0f, 0.001f, 0.3f, 0.1f, {} },
    { 31, "FILT_SUSTAIN", "Filter Env Sustain", Kind::Float, 0.0f, 1.0f, 0.01f, 1.0f, 0.5f, {} },
    { 32, "FILT_RELEASE", "Filter Env Release", Kind::Float, 0.001f, 5.0f, 0.001f, 0.3f, 0.3f, {} },
    { 33, "FILTER_ENV_AMT", "Filter Env Amount", Kind::Float, -1.0f, 1.0f, 0.01f, 1.0f, 0.0f, {} },
    { 34, "LFO1_RATE", "LFO Rate", Kind::Float, 0.01f, 20.0f, 0.01f, 0.4f, 1.0f, {} },
    { 35, "LFO1_DEPTH", "LFO Depth", Kind::Float, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f, {} },
    { 36, "LFO1_WAVE", "LFO Waveform", Kind::Choice, 0.0f, 4.0f, 1.0f, 1.0f, 0.0f, { "Sine", "Triangle", "Saw", "Square", "S&&H" } },
    { 37, "LFO1_DEST", "LFO Destination", Kind::Choice, 0.0f, 8.0f, 1.0f, 1.0f, 0.0f, { "Cutoff", "Pitch", "Both", "Osc Mix", "FM", "Tremolo", "PWM", "WT Pos", "Sync" } },
    { 38, "LFO1_SYNC", "LFO Sync", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, {} },
    { 39, "LFO1_DIV", "LFO Division", Kind::Float, 0.0625f, 8.0f, 0.0001f, 0.4f, 1.0f, {} },
    { 40, "LFO2_RATE", "LFO2 Rate", Kind::Float, 0.01f, 20.0f, 0.01f, 0.4f, 1.0f, {} },
    { 41, "LFO2_DEPTH", "LFO2 Depth", Kind::Float, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f, {} },
    { 42, "LFO2_WAVE", "LFO2 Waveform", Kind::Choice, 0.0f, 4.0f, 1.0f, 1.0f, 0.0f, { "Sine", "Triangle", "Saw", "Square", "S&&H" } },
    { 43, "LFO2_DEST", "LFO2 Destination", Kind::Choice, 0.0f, 8.0f, 1.0f, 1.0f, 1.0f, { "Cutoff", "Pitch", "Both", "Osc Mix", "FM", "Tremolo", "PWM", "WT Pos", "Sync" } },
    { 44, "LFO2_SYNC", "LFO2 Sync", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, {} },
    { 45, "LFO2_DIV", "LFO2 Division", Kind::Float, 0.0625f, 8.0f, 0.0001f, 0.4f, 1.0f, {} },
    { 46, "VIBRATO_RATE", "Vibrato Rate", Kind::Float, 0.1f, 10.0f, 0.1f, 1.0f, 5.0f, {} },
    { 47, "VIBRATO_DEPTH", "Vibrato Depth", Kind::Float, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f, {} },
    { 48, "GLIDE_TIME", "Glide Time", Kind::Float, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f, {} },
    { 49, "GLIDE_MODE", "Glide Mode", Kind::Choice, 0.0f, 2.0f, 1.0f, 1.0f, 1.0f, { "Off", "On", "Legato" } },
    { 50, "VELOCITY_DEPTH", "Velocity Depth", Kind::Float, 0.0f, 1.0f, 0.01f, 1.0f, 1.0f, {} },
    { 51, "VELOCITY_TO_FILTER", "Velocity to Filter", Kind::Float, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f, {} },
    { 52, "UNISON_VOICES", "Unison Voices", Kind::Choice, 0.0f, 6.0f, 1.0f, 1.0f, 0.0f, { "1", "2", "3", "4", "5", "6", "7" } },
    { 53, "UNISON_SPREAD", "Unison Spread", Kind::Float, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f, {} },
    { 54, "MASTER_TUNE", "Master Tune", Kind::Float, -100.0f, 100.0f, 1.0f, 1.0f, 0.0f, {} },
    { 55, "PITCH_ENV_AMT", "Pitch Env Amount", Kind::Float, -24.0f, 24.0f, 0.1f, 1.0f, 0.0f, {} },
    { 56, "PITCH_ENV_DECAY", "Pitch Env Decay", Kind::Float, 0.001f, 1.0f, 0.001f, 0.3f, 0.05f, {} },
    { 57, "STEREO_WIDTH", "Stereo Width", Kind::Float, 0.0f, 2.0f, 0.01f, 1.0f, 1.0f, {} },
    { 58, "EQ_LOW", "EQ Low", Kind::Float, -12.0f, 12.0f, 0.1f, 1.0f, 0.0f, {} },
    { 59, "EQ_HIGH", "EQ High", Kind::Float, -12.0f, 12.0f, 0.1f, 1.0f, 0.0f, {} },
    { 60, "GAIN", "Master Gain", Kind::Float, 0.0f, 1.0f, 0.01f, 1.0f, 0.5f, {} },
    { 61, "COMP_AMOUNT", "Compressor", Kind::Float, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f, {} },
    { 62, "DRIVE", "Drive", Kind::Float, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f, {} },
    { 63, "CHORUS_RATE", "Chorus Rate", Kind::Float, 0.1f, 5.0f, 0.1f, 1.0f, 1.0f, {} },
    { 64, "CHORUS_DEPTH", "Chorus Depth", Kind::Float, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f, {} },
    { 65, "CHORUS_MIX", "Chorus Mix", Kind::Float, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f, {} },
    { 66, "REVERB_SIZE", "Reverb Size", Kind::Float, 0.0f, 1.0f, 0.01f, 1.0f, 0.3f, {} },
    { 67, "REVERB_MIX", "Reverb Mix", Kind::Float, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f, {} },
    { 68, "REVERB_SHIMMER", "Reverb Shimmer", Kind::Float, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f, {} },
    { 69, "BODY", "Body Resonance", Kind::Float, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f, {} },
    { 70, "PIANO_RESONANCE", "Sympathetic Resonance", Kind::Float, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f, {} },
    { 71, "LESLIE", "Leslie", Kind::Choice, 0.0f, 2.0f, 1.0f, 1.0f, 0.0f, { "Off", "Slow", "Fast" } },
    { 72, "STRING_DISPERSION", "String Inharmonicity", Kind::Float, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f, {} },
    { 100, "DELAY_TIME", "Delay Time", Kind::Float, 0.01f, 1.0f, 0.01f, 1.0f, 0.3f, {} },
    { 101, "DELAY_FEEDBACK", "Delay Feedback", Kind::Float, 0.0f, 0.9f, 0.01f, 1.0f, 0.3f, {} },
    { 102, "DELAY_MIX", "Delay Mix", Kind::Float, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f, {} },
    { 103, "DELAY_SYNC", "Delay Sync", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, {} },
    { 104, "DELAY_DIVISION", "Delay Beats", Kind::Float, 0.1f, 8.0f, 0.01f, 0.5f, 1.0f, {} },
    { 105, "GATE_ON", "Gate On", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, {} },
    { 138, "DRUMKIT", "Drum Kit", Kind::Choice, 0.0f, 12.0f, 1.0f, 1.0f, 0.0f, { "Off", "Rock", "Pop", "Rap", "Trap", "Jazz", "Classical", "Funk", "House", "Techno", "Electronic", "Latin", "Metal" } },
    { 139, "DRUMKIT_VAR", "Drum Kit Variation", Kind::Float, 0.0f, 1.0f, 0.001f, 1.0f, 0.0f, {} },
    { 140, "FM_AMOUNT", "FM Amount", Kind::Float, 0.0f, 1.0f, 0.001f, 1.0f, 0.0f, {} },
    { 141, "OCTAVE_LEVEL", "Octave Layer", Kind::Float, 0.0f, 1.0f, 0.001f, 1.0f, 0.0f, {} },
    { 142, "PULSE_WIDTH", "Pulse Width", Kind::Float, 0.05f, 0.95f, 0.001f, 1.0f, 0.5f, {} },
    { 143, "WT_POSITION", "Wavetable Position", Kind::Float, 0.0f, 1.0f, 0.001f, 1.0f, 0.0f, {} },
    { 144, "SYNC_AMOUNT", "Sync Amount", Kind::Float, 0.0f, 1.0f, 0.001f, 1.0f, 0.0f, {} },
    { 145, "ARP_ON", "Arp On", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, {} },
    { 146, "ARP_RATE", "Arp Rate", Kind::Choice, 0.0f, 5.0f, 1.0f, 1.0f, 3.0f, { "1/4", "1/8", "1/8T", "1/16", "1/16T", "1/32" } },
    { 147, "ARP_MODE", "Arp Mode", Kind::Choice, 0.0f, 4.0f, 1.0f, 1.0f, 0.0f, { "Up", "Down", "Up/Down", "Random", "As Played" } },
    { 148, "ARP_OCTAVES", "Arp Octaves", Kind::Int, 1.0f, 4.0f, 1.0f, 1.0f, 1.0f, {} },
    { 149, "ARP_GATE", "Arp Gate", Kind::Float, 0.1f, 1.0f, 0.01f, 1.0f, 0.6f, {} },
    { 150, "STRUM_ON", "Strum On", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, {} },
    { 151, "STRUM_TIME", "Strum Time", Kind::Float, 2.0f, 140.0f, 1.0f, 1.0f, 35.0f, {} },
    { 152, "STRUM_DIR", "Strum Direction", Kind::Choice, 0.0f, 2.0f, 1.0f, 1.0f, 0.0f, { "Up", "Down", "Alternate" } },
    { 153, "TREMOLO_ON", "Tremolo Pluck", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, {} },
    { 154, "TREMOLO_RATE", "Tremolo Rate", Kind::Float, 3.0f, 32.0f, 0.1f, 1.0f, 9.0f, {} },
    { 155, "TREMOLO_VOL_RAND", "Tremolo Repeat Level", Kind::Float, 0.0f, 1.0f, 0.01f, 1.0f, 0.85f, {} },
    { 156, "TREMOLO_TIME_RAND", "Tremolo Time Random", Kind::Float, 0.0f, 1.0f, 0.01f, 1.0f, 0.2f, {} },
    { 157, "MACRO_BRIGHT", "MACRO_BRIGHT", Kind::Float, 0.0f, 1.0f, 0.001f, 1.0f, 0.5f, {} },
    { 158, "MACRO_MOTION", "MACRO_MOTION", Kind::Float, 0.0f, 1.0f, 0.001f, 1.0f, 0.5f, {} },
    { 159, "MACRO_SPACE", "MACRO_SPACE", Kind::Float, 0.0f, 1.0f, 0.001f, 1.0f, 0.5f, {} },
    { 160, "MACRO_PRESENCE", "MACRO_PRESENCE", Kind::Float, 0.0f, 1.0f, 0.001f, 1.0f, 0.5f, {} },
    { 161, "SAMPLE_START", "Sample Start", Kind::Float, 0.0f, 1.0f, 0.001f, 1.0f, 0.0f, {} },
    { 162, "SAMPLE_END", "Sample End", Kind::Float, 0.0f, 1.0f, 0.001f, 1.0f, 1.0f, {} },
    { 163, "SAMPLE_LOOP_START", "Loop Start", Kind::Float, 0.0f, 1.0f, 0.001f, 1.0f, 0.0f, {} },
    { 164, "SAMPLE_LOOP_END", "Loop End", Kind::Float, 0.0f, 1.0f, 0.001f, 1.0f, 1.0f, {} },
    { 165, "SAMPLE_TUNE", "Sample Tune", Kind::Float, -24.0f, 24.0f, 0.01f, 1.0f, 0.0f, {} },
    { 166, "SAMPLE_PAN", "Sample Pan", Kind::Float, -1.0f, 1.0f, 0.01f, 1.0f, 0.0f, {} },
    { 167, "SAMPLE_LEVEL", "Sample Level", Kind::Float, 0.0f, 2.0f, 0.01f, 1.0f, 1.0f, {} },
    { 168, "SAMPLE_REVERSE", "Sample Reverse", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, {} },
    { 169, "SAMPLE_ONESHOT", "Sample One-Shot", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, {} },    };

    // Tries the choice, bool and int classes in turn, and anything that matches none of them
    // counts as Float. A parameter built with the wrong class therefore shows up as a kind
    // mismatch in the comparison.
    Kind kindOf (juce::AudioProcessorParameter* parameter)
    {
        if (dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr) return Kind::Choice;
        if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr) return Kind::Bool;
        if (dynamic_cast<juce::AudioParameterInt*> (parameter) != nullptr) return Kind::Int;
        return Kind::Float;
    }

    // gtest builds a new fixture, and so a new processor, for every test, so parameter changes
    // made in one test never reach another.
    class ParameterLayoutTest : public testing::Test
    {
    protected:
        AmbrelProcessor processor;

        // Maps a 1-based host index to the parameter. juce::Array::operator[] yields nullptr for
        // an index out of range, and the dynamic_cast yields nullptr for a parameter without a
        // normalisable range; expectParameter's assertion catches both.
        juce::RangedAudioParameter* at (int oneBasedIndex)
        {
            return dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[oneBasedIndex - 1]);
        }

        void expectParameter (int index, const juce::String& id, const juce::String& name, Kind kind, float start,
                              float end, float defaultValue)
        {
            // Tags every failure below with the parameter ID, since the loops calling this helper
            // would otherwise not show which row failed.
            SCOPED_TRACE (id);
            auto* parameter = at (index);
            // A fatal failure here returns only from this helper, so the caller goes on to the
            // next parameter.
            ASSERT_NE (parameter, nullptr);
            EXPECT_EQ (parameter->getParameterID(), id);
            // 100 is the maximum name length; every expected name is shorter, so the full name is
            // compared.
            EXPECT_EQ (parameter->getName (100), name);
            EXPECT_EQ (kindOf (parameter), kind);
            EXPECT_FLOAT_EQ (parameter->getNormalisableRange().start, start);
            EXPECT_FLOAT_EQ (parameter->getNormalisableRange().end, end);
            // getDefaultValue is normalised to 0..1, so it is mapped back through the parameter's
            // own range before comparing. The tolerance absorbs rounding in that round trip, for
            // example for ATTACK's default of 0.01 on a range skewed by 0.3.
            EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getDefaultValue()), defaultValue, 1.0e-4f);
            // Every parameter ID must carry version hint 1.
            EXPECT_EQ (parameter->getVersionHint(), 1);
        }
    };
}

// Walks the table in host order, so every parameter outside the indexed families is checked at its
// exact position.
TEST_F (ParameterLayoutTest, HasEveryParameterInHostOrder)
{
    // 169 is the 110 table rows plus 9 drawbars, 18 modulation-slot parameters and 32 gate
    // parameters. Any parameter added or removed shifts later host indices and fails here first.
    ASSERT_EQ (processor.getParameters().size(), 169);

    for (const auto& expected : expectedParameters)
    {
        expectParameter (expected.index, expected.id, expected.name, expected.kind, expected.start, expected.end,
                         expected.defaultValue);
        auto* parameter = at (expected.index);
        // Only Float rows check interval and skew, because choice, bool and int parameters get
        // their ranges from their own class and their rows hold placeholder values.
        if (expected.kind == Kind::Float)
        {
            EXPECT_FLOAT_EQ (parameter->getNormalisableRange().interval, expected.interval) << expected.id;
            EXPECT_FLOAT_EQ (parameter->getNormalisableRange().skew, expected.skew) << expected.id;
        }
        // Keyed on the parameter's actual class, so a parameter that is a choice but listed as
        // another kind also fails the size check against its empty expected list.
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        {
            // Stops before the loop could index past the shorter list; inside the test body this
            // ends the whole test, so later rows go unchecked.
            ASSERT_EQ ((size_t) choice->choices.size(), expected.choices.size()) << expected.id;
            for (size_t i = 0; i < expected.choices.size(); ++i)
                EXPECT_EQ (choice->choices[(int) i], juce::String (expected.choices[i])) << expected.id;
        }
    }
}

TEST_F (ParameterLayoutTest, IndexedFamiliesFollowTheirNumbering)
{
    // Footage labels in the order DRAWBAR_1 to DRAWBAR_9, each appended to form that drawbar's
    // display name.
    const char* footages[] { "16'", "5 1/3'", "8'", "4'", "2 2/3'", "2'", "1 3/5'", "1 1/3'", "1'" };
    const float drawbarDefaults[] { 0.8f, 0.6f, 1.0f, 0.8f, 0.4f, 0.5f, 0.2f, 0.2f, 0.4f };
    // Drawbars sit at host indices 73 to 81, right after STRING_DISPERSION at 72.
    for (int n = 1; n <= 9; ++n)
        expectParameter (72 + n, "DRAWBAR_" + juce::String (n), juce::String ("Drawbar ") + footages[n - 1],
                         Kind::Float, 0.0f, 1.0f, drawbarDefaults[n - 1]);

    for (int n = 1; n <= 6; ++n)
    {
        // Each slot takes three consecutive indices: slot 1 uses 82 to 84 and slot 6 uses 97 to
        // 99, ending just before DELAY_TIME at 100.
        const auto first = 82 + 3 * (n - 1);
        const auto slot = juce::String (n);
        // A source range of 0 to 7 means eight choices and a destination range of 0 to 10 means
        // eleven, matching the lists compared below.
        expectParameter (first, "MOD" + slot + "_SRC", "Mod " + slot + " Source", Kind::Choice, 0.0f, 7.0f, 0.0f);
        expectParameter (first + 1, "MOD" + slot + "_DST", "Mod " + slot + " Dest", Kind::Choice, 0.0f, 10.0f, 0.0f);
        expectParameter (first + 2, "MOD" + slot + "_AMT", "Mod " + slot + " Amount", Kind::Float, -1.0f, 1.0f, 0.0f);
    }
    // Only slot 1's choice lists are compared by content; the other slots are checked only through
    // their ranges.
    auto* source = dynamic_cast<juce::AudioParameterChoice*> (at (82));
    EXPECT_EQ (source->choices, juce::StringArray ({ "Off", "LFO1", "LFO2", "Filt Env", "Amp Env", "Velocity",
                                                     "Mod Wheel", "Random" }));
    auto* destination = dynamic_cast<juce::AudioParameterChoice*> (at (83));
    // The destination list repeats the LFO destination choices and adds Reso and Amp at indices 9
    // and 10.
    EXPECT_EQ (destination->choices, juce::StringArray ({ "Cutoff", "Pitch", "Both", "Osc Mix", "FM", "Tremolo",
                                                          "PWM", "WT Pos", "Sync", "Reso", "Amp" }));

    // Gate steps fill indices 106 to 121 and retrigger flags fill 122 to 137, between GATE_ON at
    // 105 and DRUMKIT at 138. Steps are ints from 0 to 3 that default to 3, and retriggers default
    // to on.
    for (int n = 1; n <= 16; ++n)
    {
        expectParameter (105 + n, "GATE_STEP_" + juce::String (n), "Gate Step " + juce::String (n), Kind::Int, 0.0f,
                         3.0f, 3.0f);
        expectParameter (121 + n, "GATE_RETRIG_" + juce::String (n), "Gate Retrig " + juce::String (n), Kind::Bool,
                         0.0f, 1.0f, 1.0f);
    }
}

TEST_F (ParameterLayoutTest, RangesSnapAndReadAsTheirRawValues)
{
    auto* cutoff = processor.parameters.getParameter ("FILTER_CUTOFF");
    // With skew 0.25, 0.5 maps to 20 + 19980 * 0.5^4 = 1268.75, which the interval of 1 snaps to
    // 1269.
    EXPECT_FLOAT_EQ (cutoff->convertFrom0to1 (0.5f), 1269.0f);

    auto* octaves = processor.parameters.getParameter ("ARP_OCTAVES");
    // Setting the value through its normalised form checks that the raw value read back is exactly
    // 4, not a nearby float.
    octaves->setValueNotifyingHost (octaves->convertTo0to1 (4.0f));
    EXPECT_EQ (processor.parameters.getRawParameterValue ("ARP_OCTAVES")->load(), 4.0f);

    auto* unison = processor.parameters.getParameter ("UNISON_VOICES");
    // 1.0 is the top of the normalised range and selects the last choice, index 6, labelled "7".
    // The raw value holds the index, so the test adds one to get the voice count.
    unison->setValueNotifyingHost (1.0f);
    EXPECT_EQ ((int) processor.parameters.getRawParameterValue ("UNISON_VOICES")->load() + 1, 7);
}

TEST (EngineModeTest, TruncatesTheRawModeValue)
{
    // 1.7 and 2.9 would round up to the next mode, so these inputs show that the raw value is
    // truncated, not rounded.
    EXPECT_EQ (engineModeFromRaw (0.0f), EngineMode::Synth);
    EXPECT_EQ (engineModeFromRaw (1.7f), EngineMode::Sampler);
    EXPECT_EQ (engineModeFromRaw (2.9f), EngineMode::Drum);
}
