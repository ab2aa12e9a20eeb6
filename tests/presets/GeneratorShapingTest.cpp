#include "presets/GeneratorRecipes.h"
#include "presets/GeneratorShaping.h"
#include "presets/InstrumentTree.h"

#include <gtest/gtest.h>

namespace
{
    // Neighbouring small seeds give nearly the same first draws; seeds this far apart do not.
    constexpr int spreadSeeds = 7919;

    GeneratorOptions slidersAt (float value)
    {
        GeneratorOptions options;
        options.brightness = options.detune = options.space = options.movement = options.character = options.width
            = options.punch = value;
        return options;
    }

    // The base patch with a few values set by hand, then the shaping of one type; returns nothing, the
    // tree holds the result.
    void shapeByHand (InstrumentTree& tree, const juce::String& type, int seed, std::initializer_list<std::pair<const char*, float>> values,
                      const GeneratorOptions& options = slidersAt (0.5f), const VibeModifiers& vibe = {})
    {
        GeneratorRandom random (seed);
        GeneratorPatch patch (tree.parameters, random);
        GeneratorRecipes::applyBasePatch (patch, {});
        for (const auto& [id, value] : values)
            tree.set (id, value);
        GeneratorShaping (patch, type, options.detune, SliderFactors::from (options, vibe), vibe).shape();
    }
}

TEST (GeneratorShapingTest, TightnessIsTheFirstDrawWithTheTypesChance)
{
    // The chance is (1.3 - detune slider) x the type's base, and a tight preset loses its vibrato while a
    // loose one keeps 0.6 of it.
    const struct { const char* type; float detuneSlider; float chance; } cases[] {
        { "Keys", 1.0f, 0.21f }, { "Keys", 0.0f, 0.91f }, { "Pad", 0.5f, 0.28f }, { "Lead", 0.5f, 0.4f }, { "Bass", 1.3f, 0.0f },
    };
    for (const auto& c : cases)
    {
        auto options = slidersAt (0.5f);
        options.detune = c.detuneSlider;
        for (int seed = 1; seed <= 40; ++seed)
        {
            InstrumentTree tree;
            shapeByHand (tree, c.type, seed * spreadSeeds, { { "VIBRATO_DEPTH", 0.5f } }, options);
            const auto tight = c.chance > juce::Random (seed * spreadSeeds).nextFloat();
            EXPECT_NEAR (tree.get ("VIBRATO_DEPTH"), tight ? 0.0f : 0.3f, 0.006f) << c.type << " seed " << seed;
        }
    }
}

TEST (GeneratorShapingTest, CompressionFollowsTheSustainedDensityAndIsLighterForShortTypes)
{
    // s = 0.2 x 0.6 = 0.12 from the drive alone; c = (0.5..1) x s, x 0.3 for a Pluck: 0.018..0.036,
    // snapped to the parameter's 0.01 steps.
    for (int seed = 1; seed <= 40; ++seed)
    {
        InstrumentTree tree;
        shapeByHand (tree, "Pluck", seed * spreadSeeds, { { "SUSTAIN", 0 }, { "UNISON_SPREAD", 0 }, { "DRIVE", 0.2f }, { "OCTAVE_LEVEL", 0 } });
        EXPECT_GE (tree.get ("COMP_AMOUNT"), 0.02f - 0.001f) << seed;
        EXPECT_LE (tree.get ("COMP_AMOUNT"), 0.04f + 0.001f) << seed;
    }
}

TEST (GeneratorShapingTest, AnFmLayerFromTheRecipeBlocksTheVibesFmAndSync)
{
    // The vibe's FM layer and its sync each need FM_AMOUNT below 0.05 (and an FM layer just added blocks
    // the sync after it).
    const struct { float fm, fmChance, syncChance; bool fmLayer, sync; } cases[] {
        { 0.1f, 1, 0, false, false }, { 0.0f, 1, 0, true, false }, { 0.1f, 0, 1, false, false },
        { 0.0f, 0, 1, false, true },  { 0.0f, 1, 1, true, false },
    };
    for (const auto& c : cases)
    {
        VibeModifiers vibe;
        vibe.fmChance = c.fmChance;
        vibe.syncChance = c.syncChance;
        for (int seed = 1; seed <= 20; ++seed)
        {
            InstrumentTree tree;
            shapeByHand (tree, "Pad", seed * spreadSeeds, { { "FM_AMOUNT", c.fm }, { "OSC2_WAVEFORM", 3 } }, slidersAt (0.5f), vibe);
            const auto what = juce::String (c.fm) + " " + juce::String (c.fmChance) + " " + juce::String (c.syncChance);
            EXPECT_EQ (tree.get ("OSC2_WAVEFORM"), c.fmLayer ? 0.0f : 3.0f) << what;
            if (c.fmLayer)
                EXPECT_GE (tree.get ("FM_AMOUNT"), 0.2f) << what;
            else
                EXPECT_FLOAT_EQ (tree.get ("FM_AMOUNT"), c.fm) << what;
            if (c.sync)
                EXPECT_GE (tree.get ("SYNC_AMOUNT"), 0.3f) << what;
            else
                EXPECT_EQ (tree.get ("SYNC_AMOUNT"), 0.0f) << what;
        }
    }
}

TEST (GeneratorShapingTest, DriveIsCappedAndAtMostThreeModulationSlotsAreFilledInOrder)
{
    // The hardest character: the slider at 1 and "hard" words allow a drive of 0.7 before the cap.
    const auto options = slidersAt (1.0f);
    const auto vibe = VibeModifiers::fromWords ("hard dirty");
    for (const auto* type : { "Lead", "Pad", "Bass", "Pluck", "Keys", "Guitar", "Organ", "Strings", "Stab", "Piano", "Bell",
                              "Arp", "Brass", "Atmos", "Texture" })
    {
        for (int seed = 1; seed <= 30; ++seed)
        {
            InstrumentTree tree;
            GeneratorRandom random (seed * spreadSeeds);
            GeneratorPatch patch (tree.parameters, random);
            GeneratorRecipes::applyBasePatch (patch, {});
            GeneratorRecipes::applyRecipe (type, patch);
            GeneratorShaping (patch, type, options.detune, SliderFactors::from (options, vibe), vibe).shape();

            EXPECT_LE (tree.get ("DRIVE"), 0.4f) << type << " " << seed;
            auto filled = 0;
            auto gap = false;
            for (int slot = 1; slot <= 6; ++slot)
            {
                const auto used = tree.get ("MOD" + juce::String (slot) + "_SRC") != 0.0f;
                EXPECT_FALSE (used && gap) << type << " " << seed << " slot " << slot << " follows an empty slot";
                gap = gap || ! used;
                filled += used ? 1 : 0;
            }
            EXPECT_LE (filled, 3) << type << " " << seed;
        }
    }
}

TEST (GeneratorShapingTest, GainIsMeasuredAtHalfGainOrElseEstimated)
{
    InstrumentTree tree;
    GeneratorRandom random (1);
    GeneratorPatch patch (tree.parameters, random);
    GeneratorRecipes::applyBasePatch (patch, {});
    for (const auto& [id, value] : { std::pair<const char*, float> { "SUSTAIN", 1 }, { "DRIVE", 0 }, { "FILTER_DRIVE", 0 },
                                     { "SUB_LEVEL", 0 }, { "NOISE_LEVEL", 0 }, { "OCTAVE_LEVEL", 0 }, { "FILTER_CUTOFF", 8000 } })
        tree.set (id, value);
    GeneratorShaping shaping (patch, "Lead", 0.5f, SliderFactors::from (slidersAt (0.5f), {}), {});

    // Openness 1.5: 0.34 / 1.5 = 0.2267, on the parameter's 0.01 grid.
    shaping.setGain ({});
    EXPECT_FLOAT_EQ (tree.get ("GAIN"), 0.23f);

    const struct { float measured, stored; } cases[] { { 0.3f, 0.3f }, { 0.95f, 0.9f }, { 0.01f, 0.05f } };
    for (const auto& c : cases)
    {
        auto gainWhileMeasuring = -1.0f;
        shaping.setGain ([&] { gainWhileMeasuring = tree.get ("GAIN"); return c.measured; });
        EXPECT_FLOAT_EQ (gainWhileMeasuring, 0.5f);
        EXPECT_FLOAT_EQ (tree.get ("GAIN"), c.stored);
    }
}
