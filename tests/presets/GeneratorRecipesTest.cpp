/*
 * Checks the generator's instrument recipes on a shared parameter tree. Each test runs the base
 * patch and then one type's recipe from a fixed seed, and reads the plain values back through
 * InstrumentTree. The range test checks every listed value of 15 types over 150 seeds each,
 * widened by half a grid step because values are snapped. Other tests redraw the Lead recipe by
 * hand from a juce::Random with the same seed, so any change in the order of draws fails them.
 * They also confirm that a type name that matches no recipe gets Texture's result, and that the
 * base patch leaves parameters it does not name as the earlier preset set them.
 */
#include "presets/GeneratorRecipes.h"
#include "presets/InstrumentTree.h"

#include <gtest/gtest.h>

namespace
{
    // Runs the base patch and one type's recipe with a seed of its own.
    void applyRecipe (InstrumentTree& tree, const juce::String& type, int seed)
    {
        // A new generator on each call, so the draws start from this seed whatever was applied to
        // the tree before.
        GeneratorRandom random (seed);
        GeneratorPatch patch (tree.parameters, random);
        // The base patch goes first so the recipe's writes land on top of it; the other order
        // would let the base patch overwrite what the recipe chose.
        GeneratorRecipes::applyBasePatch (patch, {});
        GeneratorRecipes::applyRecipe (type, patch);
    }

    // One allowed plain-value range for one parameter of one type. low equals high where every
    // branch writes the same value, e.g. Bass MONO_MODE 1..1.
    struct Bounds
    {
        const char* type;
        const char* id;
        float low, high;
    };

    // What each recipe may leave, over all its branches and variants (choices by index).
    const Bounds recipeBounds[] {
        { "Lead", "OSC_WAVEFORM", 1, 2 },       { "Lead", "OSC_MIX", 0.25f, 0.55f },     { "Lead", "UNISON_VOICES", 0, 6 },
        { "Lead", "OSC2_PITCH", -12, 12 },      { "Lead", "FILTER_CUTOFF", 2500, 9000 }, { "Lead", "ATTACK", 0.002f, 0.03f },
        { "Lead", "DRIVE", 0.05f, 0.25f },      { "Lead", "GAIN", 0.42f, 0.5f },
        { "Pluck", "OSC_WAVEFORM", 1, 3 },      { "Pluck", "SUSTAIN", 0, 0 },            { "Pluck", "ATTACK", 0.001f, 0.005f },
        { "Pluck", "FILTER_ENV_AMT", 0.4f, 0.7f }, { "Pluck", "SUB_LEVEL", 0, 0.2f },    { "Pluck", "PITCH_ENV_AMT", 0, 3.5f },
        { "Pad", "ATTACK", 0.4f, 1.6f },        { "Pad", "UNISON_VOICES", 3, 6 },        { "Pad", "STEREO_WIDTH", 1.2f, 1.8f },
        { "Pad", "EQ_LOW", -2, 2 },             { "Pad", "DELAY_MIX", 0, 0.3f },
        { "Keys", "FM_AMOUNT", 0, 0.4f },       { "Keys", "OSC2_PITCH", 0, 19 },         { "Keys", "VELOCITY_DEPTH", 0.7f, 1 },
        { "Bass", "MONO_MODE", 1, 1 },          { "Bass", "GLIDE_MODE", 0, 0 },          { "Bass", "FILTER_CUTOFF", 200, 3000 },
        { "Bass", "VELOCITY_TO_ATTACK", 0.1f, 0.3f }, { "Bass", "GAIN", 0.45f, 0.5f },   { "Bass", "OSC2_FINE", -12, 0 },
        { "Bell", "OSC2_WAVEFORM", 0, 0 },      { "Bell", "OSC2_PITCH", 7, 19 },         { "Bell", "FM_AMOUNT", 0.25f, 0.6f },
        { "Bell", "SUSTAIN", 0, 0 },
        { "Stab", "OSC_WAVEFORM", 1, 1 },       { "Stab", "UNISON_VOICES", 1, 3 },       { "Stab", "FILT_SUSTAIN", 0, 0.2f },
        { "Arp", "DELAY_MIX", 0.25f, 0.45f },   { "Arp", "DELAY_TIME", 0.12f, 0.3f },    { "Arp", "FILT_SUSTAIN", 0, 0 },
        { "Brass", "ATTACK", 0.03f, 0.12f },    { "Brass", "VIBRATO_RATE", 4.5f, 6 },    { "Brass", "FILT_ATTACK", 0.02f, 0.08f },
        { "Strings", "OSC_WAVEFORM", 1, 4 },    { "Strings", "UNISON_VOICES", 4, 6 },    { "Strings", "OCTAVE_LEVEL", 0, 0.25f },
        { "Organ", "OSC_WAVEFORM", 6, 6 },      { "Organ", "SUSTAIN", 1, 1 },            { "Organ", "DECAY", 0.001f, 0.001f },
        { "Organ", "FILTER_CUTOFF", 3000, 14000 }, { "Organ", "DRAWBAR_3", 0.9f, 1 },    { "Organ", "DRAWBAR_7", 0, 0.6f },
        { "Guitar", "ATTACK", 0.002f, 0.002f }, { "Guitar", "DECAY", 0.001f, 0.001f },   { "Guitar", "SUSTAIN", 1, 1 },
        { "Guitar", "OSC_WAVEFORM", 8, 8 },     { "Guitar", "FILTER_MODEL", 1, 1 },      { "Guitar", "RELEASE", 0.2f, 1.8f },
        { "Guitar", "STEREO_WIDTH", 1, 1.6f },  { "Guitar", "BODY", 0.42f, 0.6f },
        { "Piano", "NOISE_LEVEL", 0.01f, 0.03f }, { "Piano", "BODY", 0.45f, 0.65f },     { "Piano", "FILTER_CUTOFF", 1200, 4200 },
        { "Piano", "SUSTAIN", 0, 1 },           { "Piano", "GAIN", 0.4f, 0.48f },
        { "Atmos", "ATTACK", 0.8f, 2.5f },      { "Atmos", "UNISON_VOICES", 2, 4 },      { "Atmos", "LFO1_DEST", 0, 2 },
        { "Atmos", "STEREO_WIDTH", 1.4f, 1.9f },
        { "Texture", "OSC2_PITCH", -24, 24 },   { "Texture", "OSC2_FINE", -50, 50 },     { "Texture", "FILTER_TYPE", 0, 5 },
        { "Texture", "NOISE_LEVEL", 0.02f, 0.15f }, { "Texture", "LFO1_WAVE", 0, 4 },
    };
}

TEST (GeneratorRecipesTest, EveryRecipeKeepsItsValuesInsideItsRangesOverManySeeds)
{
    // One tree is reused across every type and seed, so each check also runs on a tree that
    // earlier recipes have already written; only the parameters named in the table are checked.
    InstrumentTree tree;
    for (const auto* type : { "Lead", "Pluck", "Pad", "Keys", "Bass", "Bell", "Stab", "Arp", "Brass", "Strings", "Organ",
                              "Guitar", "Piano", "Atmos", "Texture" })
    {
        // Multiplying by 7919 spreads the seeds far apart; loop value 2 becomes seed 15838.
        for (int seed = 1; seed <= 150; ++seed)
        {
            applyRecipe (tree, type, seed * 7919);
            for (const auto& bounds : recipeBounds)
            {
                // Wrapping in juce::String compares the text, not the addresses of two literals.
                if (juce::String (bounds.type) != type)
                    continue;
                const auto value = tree.get (bounds.id);
                // Snapped values may lie up to half a grid step past a bound; an interval of 0.01
                // gives 0.005 + 0.00001 = 0.00501.
                const auto tolerance = tree.snapTolerance (bounds.id);
                EXPECT_GE (value, bounds.low - tolerance) << type << " " << bounds.id << " seed " << seed;
                EXPECT_LE (value, bounds.high + tolerance) << type << " " << bounds.id << " seed " << seed;
            }
        }
    }
}

TEST (GeneratorRecipesTest, TheLeadRecipeDrawsInTheOrderItIsWritten)
{
    // The seeds include a negative one and a large one, and each gets a fresh tree.
    for (int seed : { 3, 17, 2024, 96471831, -5 })
    {
        InstrumentTree tree;
        applyRecipe (tree, "Lead", seed);

        // The same draws made by hand from a generator with the same seed.
        juce::Random r (seed);
        // A draw succeeds when the next float falls below p, so chance (0.6) picks waveform 1
        // about 60% of the time; every call uses up one float.
        const auto chance = [&r] (float p) { return p > r.nextFloat(); };
        const float waveform = chance (0.6f) ? 1.0f : 2.0f;
        const float waveform2 = chance (0.5f) ? 1.0f : 2.0f;
        const float mix = 0.25f + r.nextFloat() * 0.3f;
        const float detune = 0.08f + r.nextFloat() * 0.27f;
        // When the 85% branch fails, voices and spread stay 0 and no floats are drawn for them, so
        // the attack draw comes earlier in the sequence.
        float voices = 0, spread = 0, pitch = 0;
        if (chance (0.85f))
        {
            voices = (float) (2 + r.nextInt (5));
            spread = 0.4f + r.nextFloat() * 0.45f;
        }
        // The second chance (0.3) is drawn only when the first fails, so pitch is ±12 with
        // probability 0.3, 7 with 0.7 × 0.3 = 0.21, and 0 otherwise.
        if (chance (0.3f))
            pitch = chance (0.5f) ? 12.0f : -12.0f;
        else if (chance (0.3f))
            pitch = 7.0f;
        const float attack = 0.002f + r.nextFloat() * 0.028f;

        // Choices, counts and the pitch step must match exactly; the continuous values use the
        // snap tolerance because the tree rounds them to the grid.
        EXPECT_EQ (tree.get ("OSC_WAVEFORM"), waveform) << seed;
        EXPECT_EQ (tree.get ("OSC2_WAVEFORM"), waveform2) << seed;
        EXPECT_NEAR (tree.get ("OSC_MIX"), mix, tree.snapTolerance ("OSC_MIX")) << seed;
        EXPECT_NEAR (tree.get ("DETUNE"), detune, tree.snapTolerance ("DETUNE")) << seed;
        EXPECT_EQ (tree.get ("UNISON_VOICES"), voices) << seed;
        EXPECT_NEAR (tree.get ("UNISON_SPREAD"), spread, tree.snapTolerance ("UNISON_SPREAD")) << seed;
        EXPECT_EQ (tree.get ("OSC2_PITCH"), pitch) << seed;
        EXPECT_NEAR (tree.get ("ATTACK"), attack, tree.snapTolerance ("ATTACK")) << seed;
    }
}

TEST (GeneratorRecipesTest, TypesAreComparedExactlyAndUnknownOnesTakeTheTextureRecipe)
{
    // "lead" differs from "Lead" only in case, "Choir" names no recipe and the empty string is
    // neither; each must match Texture with the same seed.
    for (const auto* type : { "lead", "Choir", "" })
    {
        InstrumentTree texture, other;
        applyRecipe (texture, "Texture", 42);
        applyRecipe (other, type, 42);
        // Comparing the whole state as XML covers every parameter, not only the ones Texture
        // writes.
        EXPECT_EQ (other.parameters.copyState().toXmlString(), texture.parameters.copyState().toXmlString()) << type;
    }
}

TEST (GeneratorRecipesTest, TheBasePatchKeepsWhatItDoesNotNameFromThePresetBefore)
{
    InstrumentTree tree;
    // An organ sets its drawbars, bass variant 4 or 5 its attack-noise shape; a Pad after them keeps both.
    for (int seed = 1; seed < 400; ++seed)
    {
        // Bass is redrawn until it leaves attack noise on with a tone under 0.35, which the test
        // takes as the sign of variant 4.
        applyRecipe (tree, "Bass", seed * 7919);
        if (tree.get ("ATTACK_NOISE") > 0.0f && tree.get ("ATTACK_NOISE_TONE") < 0.35f)
            break;
    }
    // Variant 4: a tone away from the parameter's default, so a reset would show.
    ASSERT_LT (tree.get ("ATTACK_NOISE_TONE"), 0.35f) << "no bass variant 4 drawn";
    // The organ's base patch runs over the bass result, and the values are read only after it, so
    // they are what the Pad must leave untouched.
    applyRecipe (tree, "Organ", 5);
    const auto drawbar1 = tree.get ("DRAWBAR_1"), noiseDecay = tree.get ("ATTACK_NOISE_DECAY"), noiseTone = tree.get ("ATTACK_NOISE_TONE");
    // A gate step set by hand, to show that the Pad's base patch does not touch GATE_RETRIG_4.
    tree.set ("GATE_RETRIG_4", 0.0f);

    applyRecipe (tree, "Pad", 6);

    EXPECT_EQ (tree.get ("DRAWBAR_1"), drawbar1);
    EXPECT_EQ (tree.get ("ATTACK_NOISE_DECAY"), noiseDecay);
    EXPECT_EQ (tree.get ("ATTACK_NOISE_TONE"), noiseTone);
    EXPECT_EQ (tree.get ("GATE_RETRIG_4"), 0.0f);
    // What it names is reset: the organ's Leslie, the bass's attack noise, every gate step full.
    EXPECT_EQ (tree.get ("LESLIE"), 0.0f);
    EXPECT_EQ (tree.get ("ATTACK_NOISE"), 0.0f);
    EXPECT_EQ (tree.get ("GATE_STEP_9"), 3.0f);
    EXPECT_EQ (tree.get ("MOD6_DST"), 0.0f);
}

TEST (GeneratorRecipesTest, OrganDrawbarsAreJitteredBeforeClamping)
{
    InstrumentTree tree;
    auto upperDrawbarsRose = false;
    for (int seed = 1; seed <= 300; ++seed)
    {
        applyRecipe (tree, "Organ", seed * 7919);
        // A drawbar may never end above 1, however large its jitter.
        EXPECT_LE (tree.get ("DRAWBAR_3"), 1.0f);
        // Variant 2 writes 0 for drawbars 7 and 8; the jitter of up to 0.1 comes before the clamp.
        if (tree.get ("DRAWBAR_9") < 0.21f && (tree.get ("DRAWBAR_7") > 0.0f || tree.get ("DRAWBAR_8") > 0.0f))
            upperDrawbarsRose = true;
    }
    // At least one of the 300 seeds must show drawbar 7 or 8 lifted above the zero that variant 2
    // writes.
    EXPECT_TRUE (upperDrawbarsRose);
}
