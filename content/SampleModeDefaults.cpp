/*
 * Sets a fixed list of synth parameters to neutral values before a sample-based sound is loaded.
 * The list is walked once, in table order, and each value goes through
 * ContentFiles::setPlainParameter. AmbrelProcessor::applySampleModeDefaults does the same for its
 * own parameter tree.
 */
#include "content/SampleModeDefaults.h"

#include "content/ContentFiles.h"
#include "engine/processor/AmbrelProcessor.h"

namespace
{
    // One entry of the table: a parameter ID of the tree and the value it is given.
    struct NeutralValue
    {
        const char* parameterId;
        // Handed as is to ContentFiles::setPlainParameter; FILTER_CUTOFF's 20000 shows these are
        // not 0–1 values.
        float plainValue;
    };

    // In the order they are set: a host recording the writes sees them in this order.
    constexpr NeutralValue neutralSampleModeValues[] = {
        { "ATTACK", 0.001f },        { "DECAY", 0.0f },          { "SUSTAIN", 1.0f },
        { "RELEASE", 0.25f },        { "FILTER_CUTOFF", 20000.0f }, { "FILTER_RESONANCE", 0.0f },
        { "FILTER_TYPE", 0.0f },     { "FILTER_DRIVE", 0.0f },   { "FILTER_ENV_AMT", 0.0f },
        { "FILTER_KEYTRACK", 0.0f }, { "DETUNE", 0.0f },         { "OSC_MIX", 0.0f },
        { "SUB_LEVEL", 0.0f },       { "NOISE_LEVEL", 0.0f },    { "LFO1_DEPTH", 0.0f },
        { "VIBRATO_DEPTH", 0.0f },   { "GLIDE_TIME", 0.0f },     { "UNISON_VOICES", 0.0f },
        { "UNISON_SPREAD", 0.0f },   { "PITCH_ENV_AMT", 0.0f },  { "DRIVE", 0.0f },
        { "CHORUS_MIX", 0.0f },      { "CHORUS_DEPTH", 0.0f },   { "REVERB_MIX", 0.0f },
        { "DELAY_MIX", 0.0f },       { "EQ_LOW", 0.0f },         { "EQ_HIGH", 0.0f },
        { "STEREO_WIDTH", 1.0f },    { "MASTER_TUNE", 0.0f },    { "VELOCITY_DEPTH", 1.0f },
        { "VELOCITY_TO_FILTER", 0.0f }, { "GAIN", 0.5f },        { "GATE_ON", 0.0f },
        { "COMP_AMOUNT", 0.0f },     { "FM_AMOUNT", 0.0f },      { "SYNC_AMOUNT", 0.0f },
        { "OCTAVE_LEVEL", 0.0f },    { "LFO2_DEPTH", 0.0f },     { "LESLIE", 0.0f },
    };
}

void SampleModeDefaults::apply (juce::AudioProcessorValueTreeState& parameters)
{
    // Each entry is set separately, so a host sees one parameter change per table row; MODE is
    // absent from the table and keeps its value.
    for (const auto& neutral : neutralSampleModeValues)
        ContentFiles::setPlainParameter (parameters, neutral.parameterId, neutral.plainValue);
}

// Applies the table to the processor's own parameter tree; a caller that wants Sampler mode must
// still set MODE itself.
void AmbrelProcessor::applySampleModeDefaults()
{
    SampleModeDefaults::apply (parameters);
}
