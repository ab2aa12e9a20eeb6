#pragma once

#include "engine/common/ParameterLayout.h"
#include "presets/GeneratorPatch.h"

#include <array>
#include <vector>

// One step of a generator recipe, written as data: a fixed value, a random draw, a choice by chance
// or a branch into further steps. Running a step makes its draws in the order they are written,
// also for values that a later step replaces, because the draws decide everything after them.
struct RecipeStep
{
    enum class Kind { fixed, range, intRange, waveOneToThree, either, withChance, variants, drawbars };

    Kind kind = Kind::fixed;
    const char* id = nullptr;
    // fixed: low. range, intRange: low..high. either: low when the chance holds, else high.
    float low = 0.0f, high = 0.0f;
    float probability = 0.0f;
    std::vector<RecipeStep> whenTrue, otherwise;
    std::vector<std::vector<RecipeStep>> choices;
    std::array<float, ParameterLayoutFamilies::numDrawbars> drawbarLevels {};

    void run (GeneratorPatch& patch) const;

    static void runAll (const std::vector<RecipeStep>& steps, GeneratorPatch& patch);
};

// The vocabulary the recipe tables are written in.
namespace Recipe
{
    using Steps = std::vector<RecipeStep>;

    RecipeStep fixed (const char* id, float value);
    // One randomFloat draw.
    RecipeStep range (const char* id, float low, float high);
    // One randomInt draw, inclusive.
    RecipeStep intRange (const char* id, int low, int high);
    RecipeStep waveOneToThree (const char* id);
    // One chance draw: valueWhenTrue with that probability, else valueOtherwise.
    RecipeStep either (const char* id, float probability, float valueWhenTrue, float valueOtherwise);
    // One chance draw, then the steps of the outcome.
    RecipeStep withChance (float probability, Steps whenTrue, Steps otherwise = {});
    // One randomInt draw over the variants, then the steps of the one drawn.
    RecipeStep variants (std::vector<Steps> choices);
    // The organ drawbar levels, each jittered by up to 0.1 (one draw each) and clamped to 0..1.
    RecipeStep drawbars (std::array<float, ParameterLayoutFamilies::numDrawbars> levels);
}
