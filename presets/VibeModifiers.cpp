/*
 * Turns the free vibe text into VibeModifiers through a table of rows, each pairing trigger words
 * with effects on named fields. fromWords lower-cases the text once and checks the rows in table
 * order. For every row with a word found, it applies that row's effects to one VibeModifiers that
 * starts from the defaults. A row counts at most once, however many of its words occur. Each
 * effect names its field by a pointer to a float or int member, together with the operation and
 * value to apply.
 */
#include "presets/VibeModifiers.h"

#include <variant>
#include <vector>

namespace
{
    // multiply scales and add offsets what earlier rows left, while assign overwrites it.
    enum class Operation { multiply, add, assign };

    struct Effect
    {
        // A pointer to either a float or an int member, so one table can reach both the scales and
        // the forced integer choices.
        std::variant<float VibeModifiers::*, int VibeModifiers::*> field;
        Operation operation;
        // Held as a float even for int fields; apply converts it to the field's type.
        float value;
    };

    struct Row
    {
        std::vector<const char*> words;
        std::vector<Effect> effects;
    };

    using V = VibeModifiers;
    constexpr auto mul = Operation::multiply;
    constexpr auto add = Operation::add;
    constexpr auto set = Operation::assign;

    // Row order matters for assignments: "warm metallic" sets forcedWaveform to 1 in the warm row
    // and then to 2 in the metallic row, so 2 wins. Multiplications commute, so "dark bright"
    // gives brightnessScale 0.5 × 1.5 = 0.75 in either order.
    const std::vector<Row> vibeTable {
        { { "dark" }, { { &V::brightnessScale, mul, 0.5f } } },
        { { "bright", "airy" }, { { &V::brightnessScale, mul, 1.5f } } },
        { { "warm" }, { { &V::brightnessScale, mul, 0.8f }, { &V::characterScale, mul, 1.3f }, { &V::forcedWaveform, set, 1 } } },
        { { "organic", "natural", "acoustic", "wood" },
          { { &V::bodyChance, set, 0.7f }, { &V::softnessScale, mul, 0.9f }, { &V::characterScale, mul, 0.85f },
            { &V::velocityBoost, set, 0.4f } } },
        { { "dynamic", "express", "touch", "dig", "bloom" }, { { &V::velocityBoost, set, 0.6f }, { &V::characterScale, mul, 0.85f } } },
        { { "modern" },
          { { &V::forcedFilterModel, set, 1 }, { &V::brightnessScale, mul, 1.1f }, { &V::widthScale, mul, 1.15f },
            { &V::subOffset, add, -0.05f } } },
        { { "intimate", "close" }, { { &V::brightnessScale, mul, 0.7f }, { &V::spaceScale, mul, 0.6f }, { &V::widthScale, mul, 0.8f } } },
        { { "felt", "muted" }, { { &V::brightnessScale, mul, 0.6f }, { &V::bodyChance, set, 0.6f }, { &V::softnessScale, mul, 1.2f } } },
        { { "smooth", "silk", "velvet", "neo-soul", "neosoul" },
          { { &V::characterScale, mul, 0.7f }, { &V::softnessScale, mul, 1.2f }, { &V::resonanceOffset, add, -0.05f },
            { &V::bodyChance, set, 0.45f } } },
        { { "metallic", "metal" },
          { { &V::fmChance, set, 0.7f }, { &V::resonanceOffset, add, 0.12f }, { &V::forcedWaveform, set, 2 },
            { &V::brightnessScale, mul, 1.1f } } },
        { { "digital", "cold" }, { { &V::wavetableChance, set, 0.7f }, { &V::brightnessScale, mul, 1.2f }, { &V::characterScale, mul, 0.7f } } },
        { { "aggress", "hard", "dirty", "gritty", "nasty" },
          { { &V::characterScale, mul, 1.9f }, { &V::syncChance, set, 0.5f }, { &V::resonanceOffset, add, 0.15f },
            { &V::softnessScale, mul, 0.7f } } },
        { { "soft", "gentle", "mellow" }, { { &V::characterScale, mul, 0.6f }, { &V::brightnessScale, mul, 0.85f }, { &V::softnessScale, mul, 1.5f } } },
        { { "lush", "rich" },
          { { &V::widthScale, mul, 1.3f }, { &V::detuneScale, mul, 1.3f }, { &V::spaceScale, mul, 1.3f }, { &V::chorusChance, set, 0.7f } } },
        { { "wide", "huge", "fat", "thick" }, { { &V::widthScale, mul, 1.5f }, { &V::octaveChance, set, 0.6f }, { &V::subOffset, add, 0.15f } } },
        { { "dry" }, { { &V::spaceScale, mul, 0.35f } } },
        { { "wet", "spac", "ambient", "dreamy", "ethereal" },
          { { &V::spaceScale, mul, 1.7f }, { &V::softnessScale, mul, 1.4f }, { &V::movementScale, mul, 1.3f } } },
        { { "nostalg", "vintage", "retro", "analog" },
          { { &V::detuneScale, mul, 1.3f }, { &V::chorusChance, set, 0.6f }, { &V::characterScale, mul, 1.2f },
            { &V::brightnessScale, mul, 0.9f } } },
        { { "cinematic", "epic", "film" },
          { { &V::spaceScale, mul, 1.8f }, { &V::octaveChance, set, 0.6f }, { &V::widthScale, mul, 1.4f }, { &V::softnessScale, mul, 1.5f } } },
        { { "punch", "snappy", "tight" }, { { &V::softnessScale, mul, 0.6f }, { &V::spaceScale, mul, 0.7f } } },
        { { "evolv", "moving", "animat", "modulat" }, { { &V::movementScale, mul, 1.7f }, { &V::wavetableChance, set, 0.6f } } },
        { { "glass", "crystal", "bell" }, { { &V::fmChance, set, 0.6f }, { &V::brightnessScale, mul, 1.2f }, { &V::spaceScale, mul, 1.2f } } },
        { { "deep", "sub" }, { { &V::subOffset, add, 0.2f }, { &V::brightnessScale, mul, 0.8f } } },
        { { "clean", "pure" }, { { &V::characterScale, mul, 0.4f } } },
    };

    template <typename Value>
    void apply (Value& target, Operation operation, float value)
    {
        switch (operation)
        {
            // The result is cast back to the field's type, so a multiply or add on an int field
            // truncates toward zero.
            case Operation::multiply: target = static_cast<Value> (target * value); break;
            case Operation::add:      target = static_cast<Value> (target + value); break;
            // On an int field, assigning 2.0f, as the metallic row does for forcedWaveform, stores
            // 2.
            case Operation::assign:   target = static_cast<Value> (value); break;
        }
    }

    // A plain substring search, so a word found inside a longer one counts: "sub" also matches
    // "subtle".
    bool mentionsAny (const juce::String& lowerText, const std::vector<const char*>& words)
    {
        for (const auto* word : words)
            if (lowerText.contains (word))
                return true;
        return false;
    }
}

VibeModifiers VibeModifiers::fromWords (const juce::String& vibeText)
{
    // Lower-casing once lets the table words, all written in lower case, match the text in any
    // letter case.
    const auto lowerText = vibeText.toLowerCase();
    // Starts from the defaults, with scales 1, offsets and chances 0 and forced values -1, so text
    // that matches no row changes nothing.
    VibeModifiers modifiers;
    for (const auto& row : vibeTable)
    {
        if (! mentionsAny (lowerText, row.words))
            continue;
        for (const auto& effect : row.effects)
            std::visit ([&] (auto member) { apply (modifiers.*member, effect.operation, effect.value); }, effect.field);
    }
    return modifiers;
}
