#include "presets/VibeModifiers.h"

#include <gtest/gtest.h>

TEST (VibeModifiersTest, WordsAreFoundInsideTheLowerCasedTextAndRowsApplyInTableOrder)
{
    struct Expected { float brightness, character, space, softness, sub, resonance, wavetable, velocity, fm; int waveform, filterModel; };
    const struct { const char* text; Expected expected; } cases[] {
        { "", { 1, 1, 1, 1, 0, 0, 0, 0, 0, -1, -1 } },
        // "dig" also matches "digital": the velocity boost of the dynamic row.
        { "Dark, DIGITAL", { 0.5f * 1.2f, 0.85f * 0.7f, 1, 1, 0, 0, 0.7f, 0.6f, 0, -1, -1 } },
        // Scales multiply and offsets add across rows; "sub" also matches "subtle".
        { "subtle deep modern", { 1.1f * 0.8f, 1, 1, 1, -0.05f + 0.2f, 0, 0, 0, 0, -1, 1 } },
        // A later row's assignment replaces an earlier one: warm forces Saw, metallic then Square.
        { "warm metallic", { 0.8f * 1.1f, 1.3f, 1, 1, 0, 0.12f, 0, 0, 0.7f, 2, -1 } },
        { "hard dry punchy", { 1, 1.9f, 0.35f * 0.7f, 0.7f * 0.6f, 0, 0.15f, 0, 0, 0, -1, -1 } },
        { "spacious", { 1, 1, 1.7f, 1.4f, 0, 0, 0, 0, 0, -1, -1 } },
    };
    for (const auto& c : cases)
    {
        const auto vibe = VibeModifiers::fromWords (c.text);
        const auto& e = c.expected;
        EXPECT_FLOAT_EQ (vibe.brightnessScale, e.brightness) << c.text;
        EXPECT_FLOAT_EQ (vibe.characterScale, e.character) << c.text;
        EXPECT_FLOAT_EQ (vibe.spaceScale, e.space) << c.text;
        EXPECT_FLOAT_EQ (vibe.softnessScale, e.softness) << c.text;
        EXPECT_NEAR (vibe.subOffset, e.sub, 1.0e-6f) << c.text;
        EXPECT_NEAR (vibe.resonanceOffset, e.resonance, 1.0e-6f) << c.text;
        EXPECT_FLOAT_EQ (vibe.wavetableChance, e.wavetable) << c.text;
        EXPECT_FLOAT_EQ (vibe.velocityBoost, e.velocity) << c.text;
        EXPECT_FLOAT_EQ (vibe.fmChance, e.fm) << c.text;
        EXPECT_EQ (vibe.forcedWaveform, e.waveform) << c.text;
        EXPECT_EQ (vibe.forcedFilterModel, e.filterModel) << c.text;
    }
}
