/*
 * Holds one list of recipe steps for each sound type, plus the default values that reset the tree
 * before a recipe runs. There are two entry points. applyBasePatch writes the two PlainValue
 * tables, zeroes the modulation slots, calls the harmonics callback and fills the gate steps, and
 * it takes no random draws. applyRecipe looks up one type's Steps and hands them with the patch to
 * RecipeStep::runAll, whose draws come from the run's GeneratorRandom. Every draw takes the next
 * number of one seeded sequence, so inserting, removing or reordering a drawing step changes the
 * values of every step after it for the same seed. applyRecipe never calls applyBasePatch itself,
 * so any id a recipe leaves alone keeps whatever value the tree already held.
 */
#include "presets/GeneratorRecipes.h"
#include "engine/common/ParameterLayout.h"
#include "presets/RecipeStep.h"

#include <map>

namespace
{
    using namespace Recipe;

    // One default of the base patch: a parameter id and the plain value that GeneratorPatch::set
    // writes through that parameter's range.
    struct PlainValue
    {
        // Parameter id as a string literal; it becomes a juce::String when passed to
        // GeneratorPatch::set, so it must be spelled exactly as the tree's id.
        const char* id;
        // Plain value in the parameter's own units, such as 20000 for FILTER_CUTOFF or 0.5 for
        // PULSE_WIDTH, rather than a 0..1 normalized position.
        float value;
    };

    // The base patch, in the order it is written; the modulation matrix, the harmonics and the gate
    // steps are written between these groups (applyBasePatch).
    const std::vector<PlainValue> engineAndOscillators {
        { "MODE", 0 }, { "MONO_MODE", 0 }, { "DRUMKIT", 0 }, { "DRUMKIT_VAR", 0 }, { "OSC_WAVEFORM", 1 },
        { "OSC2_WAVEFORM", 1 }, { "OSC2_PITCH", 0 }, { "OSC2_FINE", 0 }, { "OSC_MIX", 0 }, { "FM_AMOUNT", 0 },
        { "OCTAVE_LEVEL", 0 }, { "PULSE_WIDTH", 0.5f }, { "WT_POSITION", 0 }, { "SYNC_AMOUNT", 0 },
        { "MACRO_BRIGHT", 0.5f }, { "MACRO_MOTION", 0.5f }, { "MACRO_SPACE", 0.5f }, { "MACRO_PRESENCE", 0.5f },
        { "TREMOLO_ON", 0 }, { "TREMOLO_RATE", 9 }, { "LESLIE", 0 },
    };

    // Second half of the defaults, written after the modulation slots and the harmonics callback.
    // Every recipe overwrites some of these ids. Any id a recipe leaves untouched keeps the value
    // from here when applyBasePatch ran first.
    const std::vector<PlainValue> voiceAndEffects {
        { "STRING_DISPERSION", 0 }, { "PIANO_RESONANCE", 0 }, { "SUB_LEVEL", 0 }, { "NOISE_LEVEL", 0 }, { "DETUNE", 0 },
        { "ATTACK_NOISE", 0 }, { "RELEASE_NOISE", 0 }, { "SUB_DRIVE", 0 }, { "VELOCITY_TO_ATTACK", 0 },
        { "VELOCITY_TO_DRIVE", 0 }, { "FRET_NOISE", 0 },
        { "FILTER_CUTOFF", 20000 }, { "FILTER_RESONANCE", 0 }, { "FILTER_TYPE", 0 }, { "FILTER_DRIVE", 0 },
        { "FILTER_KEYTRACK", 0 }, { "FILTER_MODEL", 0 },
        { "ATTACK", 0.01f }, { "DECAY", 0.2f }, { "SUSTAIN", 0.8f }, { "RELEASE", 0.3f }, { "FILT_ATTACK", 0.001f },
        { "FILT_DECAY", 0.2f }, { "FILT_SUSTAIN", 0.4f }, { "FILT_RELEASE", 0.3f }, { "FILTER_ENV_AMT", 0 },
        { "LFO1_RATE", 1 }, { "LFO1_DEPTH", 0 }, { "LFO1_WAVE", 0 }, { "LFO1_DEST", 0 }, { "LFO1_SYNC", 0 },
        { "LFO1_DIV", 1 }, { "LFO2_RATE", 1 }, { "LFO2_DEPTH", 0 }, { "LFO2_WAVE", 0 }, { "LFO2_DEST", 1 },
        { "LFO2_SYNC", 0 }, { "LFO2_DIV", 1 }, { "VIBRATO_RATE", 5 }, { "VIBRATO_DEPTH", 0 },
        { "GLIDE_TIME", 0 }, { "VELOCITY_DEPTH", 0.8f }, { "VELOCITY_TO_FILTER", 0 }, { "UNISON_VOICES", 0 },
        { "UNISON_SPREAD", 0 }, { "MASTER_TUNE", 0 }, { "PITCH_ENV_AMT", 0 }, { "PITCH_ENV_DECAY", 0.05f },
        { "STEREO_WIDTH", 1 }, { "EQ_LOW", 0 }, { "EQ_HIGH", 0 }, { "GAIN", 0.5f }, { "DRIVE", 0 }, { "CHORUS_RATE", 1 },
        { "CHORUS_DEPTH", 0 }, { "CHORUS_MIX", 0 }, { "REVERB_SIZE", 0.3f }, { "REVERB_MIX", 0 },
        { "REVERB_SHIMMER", 0 }, { "BODY", 0 }, { "DELAY_TIME", 0.3f }, { "DELAY_FEEDBACK", 0.3f }, { "DELAY_MIX", 0 },
        { "DELAY_SYNC", 0 }, { "DELAY_DIVISION", 1 }, { "COMP_AMOUNT", 0 }, { "GATE_ON", 0 },
    };

    // Plain value that applyBasePatch writes to every gate step. Like the table values, it goes
    // through the gate step parameter's range on its way into the tree.
    constexpr float fullGateStep = 3.0f;

    // Writes the table in vector order, one GeneratorPatch::set per entry, so each entry is its
    // own write with its own host notification; it takes no random draws.
    void writeAll (const std::vector<PlainValue>& values, GeneratorPatch& patch)
    {
        // The structured binding over PlainValue yields the const char* id and the float value. If
        // an id appeared twice in a table, the later value would be the one left in the tree.
        for (const auto& [id, value] : values)
            patch.set (id, value);
    }

    // Lead recipe. Like every recipe, it is built once by recipesByType and only holds steps; the
    // values are drawn later, when RecipeStep::runAll runs it against a patch.
    Steps lead()
    {
        // The OSC2_PITCH step nests a second withChance in its other list, so on that path the
        // fixed 7 has its own 0.3 chance. MONO_MODE and GLIDE_TIME share one 0.4 chance. When that
        // chance is not taken, MONO_MODE keeps its earlier value, which is 0 after applyBasePatch.
        return {
            either ("OSC_WAVEFORM", 0.6f, 1, 2), either ("OSC2_WAVEFORM", 0.5f, 1, 2),
            range ("OSC_MIX", 0.25f, 0.55f), range ("DETUNE", 0.08f, 0.35f),
            withChance (0.85f, { intRange ("UNISON_VOICES", 2, 6), range ("UNISON_SPREAD", 0.4f, 0.85f) }),
            withChance (0.3f, { either ("OSC2_PITCH", 0.5f, 12, -12) }, { withChance (0.3f, { fixed ("OSC2_PITCH", 7) }) }),
            range ("ATTACK", 0.002f, 0.03f), range ("DECAY", 0.1f, 0.4f), range ("SUSTAIN", 0.6f, 0.9f), range ("RELEASE", 0.15f, 0.5f),
            range ("FILTER_CUTOFF", 2500, 9000), range ("FILTER_RESONANCE", 0.1f, 0.4f), range ("FILTER_ENV_AMT", 0.15f, 0.45f),
            range ("FILT_DECAY", 0.1f, 0.4f), range ("FILT_SUSTAIN", 0.2f, 0.5f), range ("FILTER_KEYTRACK", 0.2f, 0.5f),
            range ("VELOCITY_TO_FILTER", 0.1f, 0.4f),
            withChance (0.4f, { fixed ("MONO_MODE", 1), range ("GLIDE_TIME", 0.02f, 0.12f) }),
            withChance (0.6f, { range ("VIBRATO_RATE", 4, 6.5f), range ("VIBRATO_DEPTH", 0.05f, 0.2f) }),
            range ("DRIVE", 0.05f, 0.25f), range ("DELAY_MIX", 0.1f, 0.3f), range ("DELAY_FEEDBACK", 0.2f, 0.45f),
            range ("DELAY_TIME", 0.15f, 0.4f), range ("REVERB_MIX", 0.1f, 0.3f), range ("REVERB_SIZE", 0.4f, 0.7f),
            range ("STEREO_WIDTH", 1, 1.4f), range ("EQ_HIGH", 0, 3), range ("GAIN", 0.42f, 0.5f),
        };
    }

    // Pluck recipe: SUSTAIN and FILT_SUSTAIN are fixed at 0, while the envelope times, cutoff and
    // effect levels are each drawn between the given low and high.
    Steps pluck()
    {
        // OSC_WAVEFORM comes from waveOneToThree instead of an either pair. The PITCH_ENV pair is
        // written only on its 0.25 chance. Otherwise both keep their earlier values, which are 0
        // and 0.05 after applyBasePatch.
        return {
            waveOneToThree ("OSC_WAVEFORM"), either ("OSC2_WAVEFORM", 0.5f, 1, 3),
            range ("OSC_MIX", 0.2f, 0.5f), range ("DETUNE", 0.05f, 0.25f), range ("ATTACK", 0.001f, 0.005f),
            range ("DECAY", 0.15f, 0.5f), fixed ("SUSTAIN", 0), range ("RELEASE", 0.1f, 0.3f),
            range ("FILTER_CUTOFF", 1500, 6000), range ("FILTER_RESONANCE", 0.2f, 0.5f), range ("FILTER_ENV_AMT", 0.4f, 0.7f),
            range ("FILT_DECAY", 0.08f, 0.25f), fixed ("FILT_SUSTAIN", 0), range ("FILTER_KEYTRACK", 0.3f, 0.6f),
            withChance (0.25f, { range ("PITCH_ENV_AMT", 1.5f, 3.5f), range ("PITCH_ENV_DECAY", 0.02f, 0.05f) }),
            range ("SUB_LEVEL", 0, 0.2f), range ("DELAY_MIX", 0.1f, 0.35f), range ("REVERB_MIX", 0.1f, 0.35f),
            range ("REVERB_SIZE", 0.4f, 0.7f), range ("STEREO_WIDTH", 1, 1.4f), range ("GAIN", 0.44f, 0.5f),
        };
    }

    // Pad recipe: unlike lead, UNISON_VOICES and UNISON_SPREAD are always drawn here rather than
    // behind a chance, and OSC2_PITCH changes only on its 0.4 path, to 7 or 12.
    Steps pad()
    {
        // DELAY_MIX and DELAY_FEEDBACK share one 0.4 chance, so either both are drawn or both keep
        // their earlier values (0 and 0.3 after applyBasePatch). This recipe never writes
        // DELAY_TIME.
        return {
            either ("OSC_WAVEFORM", 0.6f, 1, 3), either ("OSC2_WAVEFORM", 0.5f, 1, 3),
            range ("OSC_MIX", 0.4f, 0.6f), range ("DETUNE", 0.12f, 0.4f), intRange ("UNISON_VOICES", 3, 6),
            range ("UNISON_SPREAD", 0.45f, 0.8f),
            withChance (0.4f, { either ("OSC2_PITCH", 0.5f, 7, 12) }),
            range ("ATTACK", 0.4f, 1.6f), range ("DECAY", 0.4f, 1.5f), range ("SUSTAIN", 0.7f, 1), range ("RELEASE", 0.7f, 2.5f),
            range ("FILTER_CUTOFF", 700, 3500), range ("FILTER_RESONANCE", 0.05f, 0.2f), range ("FILTER_ENV_AMT", 0.1f, 0.3f),
            range ("FILT_ATTACK", 0.2f, 0.8f), range ("FILT_DECAY", 0.5f, 1.5f), range ("FILT_SUSTAIN", 0.4f, 0.7f),
            range ("LFO1_RATE", 0.1f, 0.8f), range ("LFO1_DEPTH", 0.05f, 0.25f), range ("CHORUS_RATE", 0.3f, 1.2f),
            range ("CHORUS_DEPTH", 0.3f, 0.7f), range ("CHORUS_MIX", 0.3f, 0.6f), range ("REVERB_MIX", 0.3f, 0.6f),
            range ("REVERB_SIZE", 0.5f, 0.9f),
            withChance (0.4f, { range ("DELAY_MIX", 0.1f, 0.3f), range ("DELAY_FEEDBACK", 0.2f, 0.4f) }),
            range ("STEREO_WIDTH", 1.2f, 1.8f), range ("EQ_LOW", -2, 2), range ("EQ_HIGH", -1, 3), range ("GAIN", 0.42f, 0.5f),
        };
    }

    // Keys recipe: several ids are written more than once, and the last write is the value left in
    // the tree.
    Steps keys()
    {
        // Worked trace: either sets OSC2_WAVEFORM to 0 or 3, and the first 0.5 chance may fix
        // OSC2_PITCH at 12. If the second 0.5 chance is then taken, OSC2_WAVEFORM becomes 0 and
        // OSC2_PITCH becomes 12 or 19, replacing both earlier writes, and FM_AMOUNT is drawn
        // between 0.12 and 0.4.
        return {
            either ("OSC_WAVEFORM", 0.5f, 0, 3), either ("OSC2_WAVEFORM", 0.5f, 0, 3), range ("OSC_MIX", 0.3f, 0.5f),
            withChance (0.5f, { fixed ("OSC2_PITCH", 12) }),
            range ("DETUNE", 0.03f, 0.12f),
            withChance (0.5f, { fixed ("OSC2_WAVEFORM", 0), either ("OSC2_PITCH", 0.5f, 12, 19), range ("FM_AMOUNT", 0.12f, 0.4f) }),
            range ("ATTACK", 0.003f, 0.02f), range ("DECAY", 0.4f, 1.2f), range ("SUSTAIN", 0.2f, 0.5f), range ("RELEASE", 0.2f, 0.6f),
            range ("FILTER_CUTOFF", 1500, 5000), range ("FILTER_RESONANCE", 0.05f, 0.2f), range ("FILTER_ENV_AMT", 0.2f, 0.4f),
            range ("FILT_DECAY", 0.3f, 0.8f), range ("FILT_SUSTAIN", 0.1f, 0.3f),
            range ("VELOCITY_TO_FILTER", 0.3f, 0.6f), range ("VELOCITY_DEPTH", 0.7f, 1), range ("CHORUS_MIX", 0.2f, 0.5f),
            range ("CHORUS_DEPTH", 0.2f, 0.5f), range ("REVERB_MIX", 0.15f, 0.4f), range ("REVERB_SIZE", 0.4f, 0.7f),
            range ("STEREO_WIDTH", 1, 1.4f), range ("GAIN", 0.44f, 0.5f),
        };
    }

    // Bass recipe: MONO_MODE is fixed first, then one of eight variant lists supplies the
    // oscillator, filter, envelope, drive and noise settings, and then the shared tail runs
    // whichever variant was chosen.
    Steps bass()
    {
        // The tail ids (GLIDE_MODE, FILTER_KEYTRACK, the three velocity amounts and GAIN) appear
        // in no variant, so the tail overwrites nothing a variant drew. A tail id added to a
        // variant would be replaced by the tail's write. The variants touch different ids; for
        // example only some write DETUNE, FM_AMOUNT or the ATTACK_NOISE group, and the rest of the
        // ids keep their earlier values.
        return {
            fixed ("MONO_MODE", 1),
            variants ({
                { fixed ("OSC_WAVEFORM", 0), fixed ("OSC2_WAVEFORM", 3), range ("OSC_MIX", 0.12f, 0.3f), fixed ("OSC2_PITCH", -12),
                  range ("SUB_LEVEL", 0.4f, 0.6f), range ("FILTER_CUTOFF", 220, 600), range ("FILTER_RESONANCE", 0.05f, 0.18f),
                  fixed ("ATTACK", 0.004f), range ("DECAY", 0.12f, 0.3f), range ("SUSTAIN", 0.75f, 0.95f), range ("RELEASE", 0.1f, 0.22f),
                  range ("DRIVE", 0.04f, 0.12f), range ("EQ_LOW", 1.5f, 3), range ("SUB_DRIVE", 0.1f, 0.3f) },
                { fixed ("OSC_WAVEFORM", 0), fixed ("OSC2_WAVEFORM", 1), range ("OSC_MIX", 0.2f, 0.4f), fixed ("OSC2_PITCH", -12),
                  range ("SUB_LEVEL", 0.35f, 0.55f), range ("FILTER_CUTOFF", 300, 750), range ("FILTER_RESONANCE", 0.1f, 0.22f),
                  fixed ("ATTACK", 0.004f), range ("DECAY", 0.12f, 0.3f), range ("SUSTAIN", 0.7f, 0.9f), range ("RELEASE", 0.1f, 0.22f),
                  range ("DRIVE", 0.18f, 0.35f), range ("EQ_LOW", 1.5f, 3), range ("EQ_HIGH", 0, 2), range ("SUB_DRIVE", 0.3f, 0.6f) },
                { fixed ("OSC_WAVEFORM", 1), fixed ("OSC2_WAVEFORM", 1), range ("OSC_MIX", 0.45f, 0.5f), range ("DETUNE", 0.25f, 0.45f),
                  intRange ("OSC2_FINE", -12, -4), intRange ("UNISON_VOICES", 2, 5), range ("UNISON_SPREAD", 0.3f, 0.7f),
                  range ("STEREO_WIDTH", 0.7f, 1), range ("SUB_LEVEL", 0.2f, 0.4f), range ("FILTER_CUTOFF", 500, 1100),
                  range ("FILTER_RESONANCE", 0.15f, 0.3f), range ("ATTACK", 0.005f, 0.02f), range ("DECAY", 0.1f, 0.3f),
                  range ("SUSTAIN", 0.7f, 0.9f), range ("RELEASE", 0.1f, 0.25f), range ("LFO1_RATE", 0.2f, 0.6f),
                  range ("LFO1_DEPTH", 0.06f, 0.18f), range ("DRIVE", 0.1f, 0.25f) },
                { fixed ("OSC_WAVEFORM", 1), fixed ("OSC2_WAVEFORM", 2), range ("OSC_MIX", 0.4f, 0.5f), range ("DETUNE", 0.3f, 0.5f),
                  intRange ("OSC2_FINE", -12, -3), range ("FM_AMOUNT", 0.1f, 0.25f), intRange ("UNISON_VOICES", 3, 6),
                  range ("UNISON_SPREAD", 0.4f, 0.85f), range ("STEREO_WIDTH", 0.8f, 1.1f), range ("SUB_LEVEL", 0.2f, 0.4f),
                  range ("FILTER_CUTOFF", 600, 1400), range ("FILTER_RESONANCE", 0.25f, 0.4f), range ("FILTER_ENV_AMT", 0.2f, 0.4f),
                  range ("FILT_DECAY", 0.1f, 0.25f), range ("FILT_SUSTAIN", 0.1f, 0.3f), range ("ATTACK", 0.005f, 0.015f),
                  range ("DECAY", 0.1f, 0.3f), range ("SUSTAIN", 0.6f, 0.85f), range ("RELEASE", 0.1f, 0.2f),
                  range ("LFO1_RATE", 0.4f, 1.2f), range ("LFO1_DEPTH", 0.1f, 0.25f), range ("DRIVE", 0.3f, 0.5f) },
                { fixed ("OSC_WAVEFORM", 1), fixed ("OSC2_WAVEFORM", 2), range ("OSC_MIX", 0.25f, 0.42f), range ("SUB_LEVEL", 0.35f, 0.55f),
                  range ("FILTER_CUTOFF", 320, 680), range ("FILTER_RESONANCE", 0.08f, 0.2f), range ("FILTER_ENV_AMT", 0.25f, 0.5f),
                  range ("FILT_DECAY", 0.05f, 0.13f), range ("FILT_SUSTAIN", 0, 0.18f), fixed ("ATTACK", 0.002f),
                  range ("DECAY", 0.15f, 0.3f), range ("SUSTAIN", 0.6f, 0.82f), range ("RELEASE", 0.08f, 0.15f),
                  range ("DRIVE", 0.12f, 0.3f), range ("EQ_LOW", 1.5f, 3), range ("ATTACK_NOISE", 0.03f, 0.08f),
                  range ("ATTACK_NOISE_DECAY", 0.012f, 0.03f), range ("ATTACK_NOISE_TONE", 0.1f, 0.3f),
                  range ("RELEASE_NOISE", 0.02f, 0.07f) },
                { fixed ("OSC_WAVEFORM", 8), fixed ("OSC2_WAVEFORM", 8), fixed ("OSC_MIX", 0), range ("STRING_DISPERSION", 0, 0.08f),
                  range ("SUB_LEVEL", 0.3f, 0.5f), range ("FILTER_CUTOFF", 800, 3000), range ("FILTER_RESONANCE", 0.05f, 0.15f),
                  fixed ("ATTACK", 0.001f), range ("DECAY", 0.2f, 0.5f), range ("SUSTAIN", 0.5f, 0.8f), range ("RELEASE", 0.1f, 0.25f),
                  range ("DRIVE", 0.1f, 0.25f), range ("EQ_LOW", 1.5f, 3), range ("ATTACK_NOISE", 0.03f, 0.08f),
                  range ("ATTACK_NOISE_DECAY", 0.01f, 0.025f), range ("ATTACK_NOISE_TONE", 0.35f, 0.65f),
                  range ("RELEASE_NOISE", 0.02f, 0.06f), withChance (0.5f, { range ("FRET_NOISE", 0.05f, 0.12f) }) },
                { fixed ("OSC_WAVEFORM", 1), fixed ("OSC2_WAVEFORM", 2), range ("OSC_MIX", 0.3f, 0.45f), range ("SUB_LEVEL", 0.25f, 0.45f),
                  range ("FILTER_CUTOFF", 600, 1200), range ("FILTER_RESONANCE", 0.1f, 0.22f), range ("FILTER_ENV_AMT", 0.3f, 0.55f),
                  range ("FILT_DECAY", 0.04f, 0.1f), range ("FILT_SUSTAIN", 0, 0.15f), fixed ("ATTACK", 0.001f),
                  range ("DECAY", 0.12f, 0.25f), range ("SUSTAIN", 0.55f, 0.8f), range ("RELEASE", 0.07f, 0.14f),
                  range ("DRIVE", 0.18f, 0.38f), range ("EQ_HIGH", 0.5f, 2.5f), range ("ATTACK_NOISE", 0.05f, 0.12f),
                  range ("ATTACK_NOISE_DECAY", 0.006f, 0.018f), range ("ATTACK_NOISE_TONE", 0.6f, 0.9f),
                  range ("RELEASE_NOISE", 0.02f, 0.07f) },
                { fixed ("OSC_WAVEFORM", 0), fixed ("OSC2_WAVEFORM", 0), fixed ("OSC_MIX", 0), range ("SUB_LEVEL", 0.45f, 0.6f),
                  range ("FILTER_CUTOFF", 200, 500), range ("FILTER_RESONANCE", 0.05f, 0.15f), fixed ("ATTACK", 0.004f),
                  range ("DECAY", 0.3f, 0.7f), range ("SUSTAIN", 0.6f, 0.85f), range ("RELEASE", 0.2f, 0.5f),
                  range ("DRIVE", 0.1f, 0.25f), range ("EQ_LOW", 2, 4), range ("SUB_DRIVE", 0.15f, 0.4f) },
            }),
            fixed ("GLIDE_MODE", 0), range ("FILTER_KEYTRACK", 0.25f, 0.55f), range ("VELOCITY_TO_FILTER", 0.2f, 0.5f),
            range ("VELOCITY_TO_ATTACK", 0.1f, 0.3f), range ("VELOCITY_TO_DRIVE", 0.05f, 0.25f), range ("GAIN", 0.45f, 0.5f),
        };
    }

    // Bell recipe: OSC2_WAVEFORM and SUSTAIN are fixed at 0 and FM_AMOUNT is always drawn.
    // OSC2_PITCH always gets a value, because both lists of its withChance write it.
    Steps bell()
    {
        // On the 0.5 path OSC2_PITCH is 12; on the other path either picks 7 or 19. The two
        // PITCH_ENV ids are written together on their 0.3 chance and are otherwise left as they
        // were.
        return {
            either ("OSC_WAVEFORM", 0.6f, 0, 3), fixed ("OSC2_WAVEFORM", 0),
            withChance (0.5f, { fixed ("OSC2_PITCH", 12) }, { either ("OSC2_PITCH", 0.5f, 7, 19) }),
            range ("OSC_MIX", 0.2f, 0.4f), range ("FM_AMOUNT", 0.25f, 0.6f), fixed ("ATTACK", 0.001f), range ("DECAY", 0.6f, 2),
            fixed ("SUSTAIN", 0), range ("RELEASE", 0.4f, 1.5f), range ("FILTER_CUTOFF", 3000, 9000),
            range ("FILTER_RESONANCE", 0.05f, 0.2f),
            withChance (0.3f, { range ("PITCH_ENV_AMT", 1, 2.5f), range ("PITCH_ENV_DECAY", 0.02f, 0.05f) }),
            range ("VELOCITY_DEPTH", 0.7f, 1), range ("CHORUS_MIX", 0.1f, 0.3f), range ("REVERB_MIX", 0.2f, 0.4f),
            range ("REVERB_SIZE", 0.5f, 0.8f), range ("DELAY_MIX", 0.08f, 0.22f), range ("DELAY_FEEDBACK", 0.2f, 0.35f),
            range ("STEREO_WIDTH", 1.1f, 1.6f), range ("EQ_HIGH", 1, 4), range ("GAIN", 0.42f, 0.48f),
        };
    }

    // Stab recipe: SUSTAIN is fixed at 0 with short ranged attack, decay and filter decay times,
    // and UNISON_VOICES spans 1 to 3 through intRange.
    Steps stab()
    {
        // OSC_WAVEFORM is fixed at 1 while OSC2_WAVEFORM is an either between 1 and 2. There are
        // no chance branches or variants, so every listed id is written on every run.
        return {
            fixed ("OSC_WAVEFORM", 1), either ("OSC2_WAVEFORM", 0.5f, 1, 2),
            range ("OSC_MIX", 0.35f, 0.55f), range ("DETUNE", 0.1f, 0.3f), intRange ("UNISON_VOICES", 1, 3),
            range ("UNISON_SPREAD", 0.2f, 0.5f),
            range ("ATTACK", 0.001f, 0.006f), range ("DECAY", 0.15f, 0.4f), fixed ("SUSTAIN", 0), range ("RELEASE", 0.1f, 0.3f),
            range ("FILTER_CUTOFF", 2000, 7000), range ("FILTER_RESONANCE", 0.15f, 0.4f), range ("FILTER_ENV_AMT", 0.3f, 0.6f),
            range ("FILT_DECAY", 0.1f, 0.3f), range ("FILT_SUSTAIN", 0, 0.2f),
            range ("REVERB_MIX", 0.2f, 0.45f), range ("REVERB_SIZE", 0.4f, 0.7f), range ("DELAY_MIX", 0.1f, 0.3f),
            range ("STEREO_WIDTH", 1.1f, 1.6f), range ("GAIN", 0.43f, 0.49f),
        };
    }

    // Arp recipe: it has the same shape as pluck, but DELAY_MIX is drawn from 0.25 to 0.45 against
    // pluck's 0.1 to 0.35, and DELAY_FEEDBACK and DELAY_TIME are drawn on every run as well.
    Steps arp()
    {
        // The list has no branches, so every listed id is written each time; only the drawn values
        // change with the seed.
        return {
            waveOneToThree ("OSC_WAVEFORM"), either ("OSC2_WAVEFORM", 0.5f, 1, 3),
            range ("OSC_MIX", 0.25f, 0.5f), range ("DETUNE", 0.05f, 0.2f), range ("ATTACK", 0.001f, 0.005f),
            range ("DECAY", 0.1f, 0.3f), fixed ("SUSTAIN", 0), range ("RELEASE", 0.08f, 0.2f),
            range ("FILTER_CUTOFF", 1800, 6000), range ("FILTER_RESONANCE", 0.2f, 0.45f), range ("FILTER_ENV_AMT", 0.35f, 0.6f),
            range ("FILT_DECAY", 0.08f, 0.2f), fixed ("FILT_SUSTAIN", 0),
            range ("DELAY_MIX", 0.25f, 0.45f), range ("DELAY_FEEDBACK", 0.3f, 0.55f), range ("DELAY_TIME", 0.12f, 0.3f),
            range ("REVERB_MIX", 0.1f, 0.3f), range ("STEREO_WIDTH", 1.1f, 1.5f), range ("GAIN", 0.44f, 0.5f),
        };
    }

    // Brass recipe: both oscillators are fixed at waveform 1, ATTACK ranges from 0.03 to 0.12, and
    // FILT_ATTACK is drawn from 0.02 to 0.08 instead of keeping its 0.001 default.
    Steps brass()
    {
        // VIBRATO_RATE and VIBRATO_DEPTH are always drawn here, whereas lead puts them behind a
        // 0.6 chance.
        return {
            fixed ("OSC_WAVEFORM", 1), fixed ("OSC2_WAVEFORM", 1), range ("OSC_MIX", 0.4f, 0.55f), range ("DETUNE", 0.06f, 0.18f),
            range ("ATTACK", 0.03f, 0.12f), range ("DECAY", 0.1f, 0.3f), range ("SUSTAIN", 0.7f, 0.9f), range ("RELEASE", 0.15f, 0.4f),
            range ("FILTER_CUTOFF", 1200, 3500), range ("FILTER_RESONANCE", 0.1f, 0.3f), range ("FILTER_ENV_AMT", 0.3f, 0.5f),
            range ("FILT_ATTACK", 0.02f, 0.08f), range ("FILT_DECAY", 0.2f, 0.5f), range ("FILT_SUSTAIN", 0.4f, 0.7f),
            range ("VELOCITY_TO_FILTER", 0.3f, 0.5f), range ("VIBRATO_RATE", 4.5f, 6), range ("VIBRATO_DEPTH", 0.05f, 0.15f),
            range ("REVERB_MIX", 0.15f, 0.35f), range ("REVERB_SIZE", 0.4f, 0.7f), range ("STEREO_WIDTH", 1, 1.3f),
            range ("EQ_HIGH", 0, 2), range ("GAIN", 0.43f, 0.49f),
        };
    }

    // Strings recipe: UNISON_VOICES is drawn from 4 to 6, WT_POSITION and a small FM_AMOUNT are
    // drawn, and LFO1_DEST is fixed at 0 so it does not depend on what the tree held before.
    Steps strings()
    {
        // There are two independent chances: OSC2_PITCH is fixed at 12 on 0.4, and OCTAVE_LEVEL is
        // drawn on 0.5. The OCTAVE_LEVEL step sits just before GAIN, so adding or removing it
        // shifts only GAIN's draw.
        return {
            either ("OSC_WAVEFORM", 0.5f, 1, 4), fixed ("OSC2_WAVEFORM", 1), range ("OSC_MIX", 0.45f, 0.6f),
            range ("DETUNE", 0.18f, 0.35f), intRange ("UNISON_VOICES", 4, 6), range ("UNISON_SPREAD", 0.55f, 0.85f),
            withChance (0.4f, { fixed ("OSC2_PITCH", 12) }),
            range ("WT_POSITION", 0.3f, 0.7f), range ("FM_AMOUNT", 0.03f, 0.12f), range ("ATTACK", 0.12f, 0.5f),
            range ("DECAY", 0.3f, 0.9f), range ("SUSTAIN", 0.85f, 1), range ("RELEASE", 0.6f, 1.8f),
            range ("FILTER_CUTOFF", 1400, 4200), range ("FILTER_RESONANCE", 0.05f, 0.18f), range ("FILTER_ENV_AMT", 0.1f, 0.3f),
            range ("FILT_ATTACK", 0.15f, 0.6f), range ("FILT_DECAY", 0.5f, 1.2f), range ("FILT_SUSTAIN", 0.5f, 0.8f),
            range ("VELOCITY_TO_FILTER", 0.25f, 0.5f), range ("VELOCITY_DEPTH", 0.6f, 0.9f),
            range ("LFO1_RATE", 0.1f, 0.4f), range ("LFO1_DEPTH", 0.08f, 0.2f), fixed ("LFO1_DEST", 0),
            range ("VIBRATO_RATE", 4.5f, 6), range ("VIBRATO_DEPTH", 0.08f, 0.2f), range ("CHORUS_RATE", 0.3f, 0.9f),
            range ("CHORUS_DEPTH", 0.3f, 0.6f), range ("CHORUS_MIX", 0.25f, 0.5f), range ("REVERB_MIX", 0.3f, 0.55f),
            range ("REVERB_SIZE", 0.5f, 0.85f), range ("STEREO_WIDTH", 1.3f, 1.7f), range ("EQ_HIGH", 0, 2.5f),
            withChance (0.5f, { range ("OCTAVE_LEVEL", 0.1f, 0.25f) }),
            range ("GAIN", 0.4f, 0.48f),
        };
    }

    // Organ recipe: both oscillators are fixed at waveform 6 with DECAY 0 and SUSTAIN 1. Then one
    // of three variants sets the drawbars, filter, LESLIE, release and room, and GAIN is drawn
    // last.
    Steps organ()
    {
        // Each variant passes nine drawbars values. The third variant writes ATTACK again,
        // replacing the shared 0.001 to 0.005 draw with 0.05 to 0.4, and chooses LESLIE between 1
        // and 0 with either. The other two variants fix LESLIE at 1 or 2.
        return {
            fixed ("OSC_WAVEFORM", 6), fixed ("OSC2_WAVEFORM", 6), fixed ("OSC_MIX", 0), fixed ("DETUNE", 0), fixed ("SUB_LEVEL", 0),
            range ("ATTACK", 0.001f, 0.005f), fixed ("DECAY", 0), fixed ("SUSTAIN", 1), range ("VELOCITY_TO_FILTER", 0.15f, 0.4f),
            fixed ("STEREO_WIDTH", 1), fixed ("CHORUS_MIX", 0),
            variants ({
                { drawbars ({ 0.9f, 0.7f, 1.0f, 0.8f, 0.5f, 0.6f, 0.3f, 0.3f, 0.5f }),
                  range ("FILTER_CUTOFF", 6000, 12000), range ("FILTER_ENV_AMT", 0.2f, 0.4f), fixed ("FILT_ATTACK", 0.001f),
                  range ("FILT_DECAY", 0.05f, 0.12f), fixed ("FILT_SUSTAIN", 0), fixed ("LESLIE", 1), range ("RELEASE", 0.08f, 0.2f),
                  range ("REVERB_MIX", 0.15f, 0.3f) },
                { drawbars ({ 0.85f, 0.8f, 1.0f, 0.9f, 0.6f, 0.7f, 0.5f, 0.45f, 0.65f }),
                  range ("FILTER_CUTOFF", 8000, 14000), range ("FILTER_RESONANCE", 0.05f, 0.15f), range ("FILTER_ENV_AMT", 0.15f, 0.35f),
                  fixed ("FILT_ATTACK", 0.001f), range ("FILT_DECAY", 0.03f, 0.1f), fixed ("FILT_SUSTAIN", 0),
                  range ("DRIVE", 0.08f, 0.2f), fixed ("LESLIE", 2), range ("RELEASE", 0.05f, 0.15f), range ("REVERB_MIX", 0.1f, 0.25f) },
                { drawbars ({ 0.9f, 0.3f, 1.0f, 0.55f, 0.15f, 0.25f, 0.0f, 0.0f, 0.1f }),
                  range ("FILTER_CUTOFF", 3000, 7000), range ("ATTACK", 0.05f, 0.4f), either ("LESLIE", 0.6f, 1, 0),
                  range ("RELEASE", 0.4f, 1.2f), range ("REVERB_MIX", 0.4f, 0.65f), range ("REVERB_SIZE", 0.6f, 0.9f) },
            }),
            range ("GAIN", 0.4f, 0.48f),
        };
    }

    // A guitar variant's own steps are followed directly by its three room draws.
    Steps guitar()
    {
        // Shared guitar settings come first, then one of six variants. The shared STEREO_WIDTH is
        // always replaced by the variant's own STEREO_WIDTH. The fixed ATTACK 0.002, DECAY 0 and
        // SUSTAIN 1 after the variants replace the variant's values for those ids, leaving RELEASE
        // as the variant drew it. The replaced draws still hold their place in the sequence, so
        // removing them would change GAIN for the same seed.
        return {
            fixed ("OSC_WAVEFORM", 8), fixed ("OSC2_WAVEFORM", 8), fixed ("OSC_MIX", 0), fixed ("SUB_LEVEL", 0), fixed ("NOISE_LEVEL", 0),
            range ("DETUNE", 0.06f, 0.13f), range ("PULSE_WIDTH", 0.12f, 0.4f), fixed ("FILTER_TYPE", 0), fixed ("FILTER_MODEL", 1),
            range ("FILTER_KEYTRACK", 0.15f, 0.3f), range ("VELOCITY_DEPTH", 0.85f, 1), range ("VELOCITY_TO_FILTER", 0.3f, 0.55f),
            range ("BODY", 0.42f, 0.6f), range ("EQ_LOW", 0.5f, 2), range ("STEREO_WIDTH", 1.1f, 1.35f), fixed ("FILTER_ENV_AMT", 0),
            variants ({
                { range ("ATTACK", 0.01f, 0.04f), range ("DECAY", 0.5f, 1.2f), range ("SUSTAIN", 0.3f, 0.5f), range ("RELEASE", 0.5f, 1.5f),
                  range ("FILTER_CUTOFF", 3000, 6000), range ("DRIVE", 0, 0.1f), range ("DELAY_MIX", 0.2f, 0.35f),
                  range ("DELAY_TIME", 0.25f, 0.5f), range ("DELAY_FEEDBACK", 0.3f, 0.5f),
                  range ("REVERB_MIX", 0.3f, 0.5f), range ("REVERB_SIZE", 0.6f, 0.85f), range ("STEREO_WIDTH", 1.2f, 1.5f) },
                { range ("ATTACK", 0.004f, 0.012f), range ("DECAY", 0.25f, 0.6f), range ("SUSTAIN", 0.15f, 0.35f),
                  range ("RELEASE", 0.2f, 0.5f), range ("FILTER_CUTOFF", 3500, 6500), range ("DRIVE", 0.1f, 0.25f),
                  range ("COMP_AMOUNT", 0.15f, 0.3f),
                  range ("REVERB_MIX", 0.12f, 0.25f), range ("REVERB_SIZE", 0.35f, 0.55f), range ("STEREO_WIDTH", 1, 1.3f) },
                { range ("ATTACK", 0.003f, 0.01f), range ("DECAY", 0.3f, 0.7f), range ("SUSTAIN", 0.2f, 0.4f), range ("RELEASE", 0.2f, 0.5f),
                  range ("FILTER_CUTOFF", 3000, 5000), range ("DRIVE", 0.22f, 0.38f), range ("COMP_AMOUNT", 0.1f, 0.25f),
                  range ("EQ_HIGH", -0.5f, 1),
                  range ("REVERB_MIX", 0.12f, 0.22f), range ("REVERB_SIZE", 0.3f, 0.5f), range ("STEREO_WIDTH", 1, 1.25f) },
                { range ("ATTACK", 0.02f, 0.08f), range ("DECAY", 0.6f, 1.4f), range ("SUSTAIN", 0.3f, 0.55f), range ("RELEASE", 0.6f, 1.8f),
                  range ("FILTER_CUTOFF", 2500, 5000), range ("DRIVE", 0.05f, 0.2f), range ("DELAY_MIX", 0.15f, 0.3f),
                  range ("DELAY_TIME", 0.3f, 0.6f), range ("DELAY_FEEDBACK", 0.35f, 0.55f), range ("REVERB_MIX", 0.35f, 0.6f),
                  range ("REVERB_SIZE", 0.7f, 0.95f), range ("REVERB_SHIMMER", 0.1f, 0.3f), range ("STEREO_WIDTH", 1.3f, 1.6f) },
                { range ("ATTACK", 0.006f, 0.02f), range ("DECAY", 0.4f, 0.9f), range ("SUSTAIN", 0.25f, 0.45f), range ("RELEASE", 0.3f, 0.7f),
                  range ("FILTER_CUTOFF", 3000, 5500), range ("DRIVE", 0.05f, 0.15f), range ("COMP_AMOUNT", 0.2f, 0.35f),
                  range ("CHORUS_RATE", 0.4f, 0.9f), range ("CHORUS_DEPTH", 0.3f, 0.5f), range ("CHORUS_MIX", 0.2f, 0.35f),
                  range ("REVERB_MIX", 0.15f, 0.3f), range ("REVERB_SIZE", 0.4f, 0.6f), range ("STEREO_WIDTH", 1.1f, 1.4f) },
                { range ("ATTACK", 0.004f, 0.012f), range ("DECAY", 0.3f, 0.7f), range ("SUSTAIN", 0.5f, 0.75f), range ("RELEASE", 0.2f, 0.5f),
                  range ("FILTER_CUTOFF", 3200, 5500), range ("DRIVE", 0.2f, 0.35f), range ("FILTER_RESONANCE", 0.05f, 0.15f),
                  fixed ("MONO_MODE", 1), range ("GLIDE_TIME", 0.03f, 0.1f), range ("VIBRATO_RATE", 4.5f, 6.5f),
                  range ("VIBRATO_DEPTH", 0.05f, 0.18f), range ("DELAY_MIX", 0.15f, 0.3f), range ("DELAY_TIME", 0.2f, 0.45f),
                  range ("DELAY_FEEDBACK", 0.25f, 0.45f),
                  range ("REVERB_MIX", 0.15f, 0.3f), range ("REVERB_SIZE", 0.4f, 0.65f), range ("STEREO_WIDTH", 1, 1.3f) },
            }),
            fixed ("ATTACK", 0.002f), fixed ("DECAY", 0), fixed ("SUSTAIN", 1), range ("GAIN", 0.4f, 0.48f),
        };
    }

    // A piano variant's own steps are followed directly by its three room draws.
    Steps piano()
    {
        // The 0.2 branch and its other list set up the oscillators differently, then the shared
        // steps and one of five variants follow. Later writes win. EQ_HIGH drawn in the 0.2 branch
        // from -3 to -1 is replaced by the shared -2.5 to -0.5 draw, which variants one and four
        // replace again (-4 to -2, -1 to 1). Every variant replaces FILTER_CUTOFF, variant three
        // replaces DECAY, and the shared VELOCITY_TO_FILTER replaces the branch's.
        return {
            withChance (0.2f,
                        { fixed ("OSC_WAVEFORM", 0), fixed ("OSC2_WAVEFORM", 0), fixed ("OSC_MIX", 0), range ("FM_AMOUNT", 0.08f, 0.18f),
                          fixed ("OSC2_PITCH", 12), range ("OSC2_FINE", 0, 1), range ("FILTER_CUTOFF", 1400, 2600),
                          range ("VELOCITY_TO_FILTER", 0.5f, 0.75f), range ("BODY", 0.2f, 0.4f), range ("EQ_HIGH", -3, -1),
                          range ("ATTACK", 0.001f, 0.004f), range ("DECAY", 1.4f, 2.6f), range ("SUSTAIN", 0, 0.12f),
                          range ("RELEASE", 0.25f, 0.6f) },
                        { fixed ("OSC_WAVEFORM", 8), fixed ("OSC2_WAVEFORM", 8), fixed ("OSC_MIX", 0),
                          range ("STRING_DISPERSION", 0.15f, 0.35f), range ("DETUNE", 0.04f, 0.09f),
                          range ("PIANO_RESONANCE", 0.12f, 0.26f), fixed ("ATTACK", 0.002f), fixed ("DECAY", 0), fixed ("SUSTAIN", 1),
                          range ("RELEASE", 0.18f, 0.45f) }),
            fixed ("SUB_LEVEL", 0), range ("NOISE_LEVEL", 0.01f, 0.03f), fixed ("FILTER_TYPE", 0), either ("FILTER_MODEL", 0.5f, 0, 1),
            range ("FILTER_ENV_AMT", 0.18f, 0.34f), fixed ("FILT_ATTACK", 0.001f), range ("FILT_DECAY", 0.3f, 0.7f),
            fixed ("FILT_SUSTAIN", 0), range ("VELOCITY_DEPTH", 0.9f, 1), range ("VELOCITY_TO_FILTER", 0.5f, 0.7f),
            range ("FILTER_KEYTRACK", 0.25f, 0.45f), range ("BODY", 0.45f, 0.65f), range ("EQ_HIGH", -2.5f, -0.5f),
            variants ({
                { range ("FILTER_CUTOFF", 1200, 2200), range ("EQ_HIGH", -4, -2),
                  range ("REVERB_MIX", 0.1f, 0.2f), range ("REVERB_SIZE", 0.3f, 0.5f), range ("STEREO_WIDTH", 0.9f, 1.05f) },
                { range ("FILTER_CUTOFF", 2500, 3800),
                  range ("REVERB_MIX", 0.2f, 0.35f), range ("REVERB_SIZE", 0.6f, 0.8f), range ("STEREO_WIDTH", 1, 1.2f) },
                { range ("FILTER_CUTOFF", 1800, 3000), range ("DECAY", 1.6f, 2.6f),
                  range ("REVERB_MIX", 0.28f, 0.42f), range ("REVERB_SIZE", 0.75f, 0.95f), range ("STEREO_WIDTH", 1.1f, 1.3f) },
                { range ("FILTER_CUTOFF", 2800, 4200), range ("EQ_HIGH", -1, 1), range ("COMP_AMOUNT", 0.15f, 0.3f),
                  range ("REVERB_MIX", 0.1f, 0.2f), range ("REVERB_SIZE", 0.3f, 0.5f), range ("STEREO_WIDTH", 1, 1.15f) },
                { range ("FILTER_CUTOFF", 1600, 2600), range ("EQ_LOW", 0, 2), range ("COMP_AMOUNT", 0.05f, 0.15f),
                  range ("REVERB_MIX", 0.15f, 0.28f), range ("REVERB_SIZE", 0.45f, 0.65f), range ("STEREO_WIDTH", 1, 1.2f) },
            }),
            range ("GAIN", 0.4f, 0.48f),
        };
    }

    // Atmos recipe: ATTACK spans 0.8 to 2.5 and RELEASE 1 to 3, both longer than pad's ranges, and
    // LFO1_DEST is drawn over 0 to 2 by intRange.
    Steps atmos()
    {
        // OSC2_PITCH is nested two levels deep. The outer 0.5 chance has no other list, so on that
        // path OSC2_PITCH is left untouched. Inside it, a second 0.5 chance fixes 12, or else
        // either picks 7 or -12.
        return {
            either ("OSC_WAVEFORM", 0.5f, 1, 3), either ("OSC2_WAVEFORM", 0.5f, 0, 3), range ("OSC_MIX", 0.4f, 0.6f),
            range ("DETUNE", 0.2f, 0.5f), intRange ("UNISON_VOICES", 2, 4), range ("UNISON_SPREAD", 0.4f, 0.8f),
            withChance (0.5f, { withChance (0.5f, { fixed ("OSC2_PITCH", 12) }, { either ("OSC2_PITCH", 0.5f, 7, -12) }) }),
            range ("NOISE_LEVEL", 0, 0.06f), range ("ATTACK", 0.8f, 2.5f), range ("DECAY", 0.5f, 1.5f), range ("SUSTAIN", 0.7f, 1),
            range ("RELEASE", 1, 3), range ("FILTER_CUTOFF", 500, 2500), range ("FILTER_RESONANCE", 0.1f, 0.3f),
            range ("LFO1_RATE", 0.05f, 0.4f), range ("LFO1_DEPTH", 0.15f, 0.4f), intRange ("LFO1_DEST", 0, 2),
            range ("CHORUS_MIX", 0.3f, 0.6f), range ("CHORUS_DEPTH", 0.3f, 0.7f), range ("REVERB_MIX", 0.45f, 0.7f),
            range ("REVERB_SIZE", 0.7f, 0.95f), range ("DELAY_MIX", 0.2f, 0.4f), range ("DELAY_FEEDBACK", 0.3f, 0.55f),
            range ("STEREO_WIDTH", 1.4f, 1.9f), range ("GAIN", 0.4f, 0.47f),
        };
    }

    // Texture recipe, also used for any type name missing from the map. It draws broad spreads,
    // such as OSC2_PITCH over -24 to 24 and OSC2_FINE over -50 to 50.
    Steps texture()
    {
        // FILTER_TYPE, LFO1_WAVE and LFO1_DEST are drawn with intRange, so they change per run
        // instead of keeping earlier values. PITCH_ENV_AMT can go negative, from -6 to 6, on its
        // 0.5 chance.
        return {
            waveOneToThree ("OSC_WAVEFORM"), waveOneToThree ("OSC2_WAVEFORM"), range ("OSC_MIX", 0.3f, 0.6f),
            intRange ("OSC2_PITCH", -24, 24), intRange ("OSC2_FINE", -50, 50), range ("DETUNE", 0.2f, 0.6f),
            range ("NOISE_LEVEL", 0.02f, 0.15f),
            range ("ATTACK", 0.1f, 1.5f), range ("DECAY", 0.3f, 1.5f), range ("SUSTAIN", 0.3f, 0.8f), range ("RELEASE", 0.5f, 2.5f),
            range ("FILTER_CUTOFF", 400, 6000), range ("FILTER_RESONANCE", 0.2f, 0.6f), intRange ("FILTER_TYPE", 0, 5),
            range ("LFO1_RATE", 0.1f, 8), range ("LFO1_DEPTH", 0.2f, 0.6f), intRange ("LFO1_WAVE", 0, 4), intRange ("LFO1_DEST", 0, 2),
            withChance (0.5f, { range ("PITCH_ENV_AMT", -6, 6), range ("PITCH_ENV_DECAY", 0.1f, 0.6f) }),
            range ("REVERB_MIX", 0.4f, 0.7f), range ("REVERB_SIZE", 0.6f, 0.95f), range ("DELAY_MIX", 0.2f, 0.45f),
            range ("DELAY_FEEDBACK", 0.3f, 0.6f), range ("STEREO_WIDTH", 1.3f, 1.9f), range ("GAIN", 0.4f, 0.47f),
        };
    }

    // Returns the single map from type name to Steps. It is built on the first call and kept for
    // the rest of the program; C++ initializes a function-local static only once, even when first
    // calls happen at the same time.
    const std::map<juce::String, Steps>& recipesByType()
    {
        // Keys are exact, case-sensitive juce::String names. Each recipe function runs once here,
        // so every later applyRecipe call shares the same Steps lists.
        static const std::map<juce::String, Steps> recipes {
            { "Lead", lead() },       { "Pluck", pluck() },     { "Pad", pad() },       { "Keys", keys() },
            { "Bass", bass() },       { "Bell", bell() },       { "Stab", stab() },     { "Arp", arp() },
            { "Brass", brass() },     { "Strings", strings() }, { "Organ", organ() },   { "Guitar", guitar() },
            { "Piano", piano() },     { "Atmos", atmos() },     { "Texture", texture() },
        };
        // Returned by const reference, so callers read the shared map in place.
        return recipes;
    }
}

// Writes the base patch without any random draws, so these defaults are the same whatever the
// seed. The write order is the engine table, the modulation slots, the harmonics callback, the
// voice table, then the gate steps.
void GeneratorRecipes::applyBasePatch (GeneratorPatch& patch, const std::function<void (const std::vector<float>&)>& setHarmonics)
{
    using namespace ParameterLayoutFamilies;
    writeAll (engineAndOscillators, patch);
    // Slots are numbered from 1 to numModSlots inclusive, and each slot gets three writes of 0.
    // For example, if numModSlots were 4, this loop would make twelve writes.
    for (int slot = 1; slot <= numModSlots; ++slot)
    {
        patch.set (modSourceId (slot), 0);
        patch.set (modDestinationId (slot), 0);
        patch.set (modAmountId (slot), 0);
    }
    // An empty std::function is skipped. Otherwise the callback is called once with an empty
    // vector, and what that does to the harmonics is decided by the callback.
    if (setHarmonics)
        setHarmonics ({});
    writeAll (voiceAndEffects, patch);
    // Every gate step from 1 to numGateSteps gets fullGateStep. No recipe in the map writes a gate
    // step, so these values remain after applyRecipe.
    for (int step = 1; step <= numGateSteps; ++step)
        patch.set (gateStepId (step), fullGateStep);
}

// Runs one type's Steps against the patch without resetting the tree first. Ids the recipe never
// writes keep their current values, which are the base patch's values when applyBasePatch ran just
// before.
void GeneratorRecipes::applyRecipe (const juce::String& type, GeneratorPatch& patch)
{
    const auto& recipes = recipesByType();
    // The lookup is an exact std::map match: "Lead" finds the lead recipe, while "lead" or "Synth"
    // misses.
    const auto found = recipes.find (type);
    // A miss runs the Texture list, and at() finds it because "Texture" is one of the literal keys
    // in recipesByType. runAll receives the patch, whose draw() gives the run's GeneratorRandom.
    RecipeStep::runAll (found != recipes.end() ? found->second : recipes.at ("Texture"), patch);
}
