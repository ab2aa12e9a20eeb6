/*
 * Runs recipe steps against a GeneratorPatch and builds them through the Recipe helpers. Each step
 * takes the patch's random source from draw() and, by its kind, sets one parameter, draws a value,
 * or picks a nested list of steps and runs it through runAll. Draws therefore happen strictly in
 * step order, depth first. The builders chain: range starts from fixed, and intRange and either
 * start from range, so each sets only the fields its kind reads.
 */
#include "presets/RecipeStep.h"

namespace
{
    // Half the width of the drawbar jitter: each offset falls between -0.1 and 0.1 before the
    // clamp.
    constexpr float drawbarJitter = 0.1f;
}

void RecipeStep::run (GeneratorPatch& patch) const
{
    auto& random = patch.draw();
    switch (kind)
    {
        case Kind::fixed:
            patch.set (id, low);
            break;
        case Kind::range:
            patch.set (id, random.randomFloat (low, high));
            break;
        case Kind::intRange:
            // low and high are stored as floats and truncated back to int here; intRange fills
            // them from ints, so the bounds come back as given.
            patch.set (id, (float) random.randomInt ((int) low, (int) high));
            break;
        case Kind::waveOneToThree:
            patch.set (id, (float) random.randomWaveOneToThree());
            break;
        case Kind::either:
            // low holds the value for when the chance holds and high the other one, as either
            // stores them.
            patch.set (id, random.chance (probability) ? low : high);
            break;
        case Kind::withChance:
            runAll (random.chance (probability) ? whenTrue : otherwise, patch);
            break;
        case Kind::variants:
            // The draw runs inclusive from 0 to size() - 1, so a variants step needs at least one
            // choice.
            runAll (choices[(size_t) random.randomInt (0, (int) choices.size() - 1)], patch);
            break;
        case Kind::drawbars:
            for (size_t i = 0; i < drawbarLevels.size(); ++i)
            {
                // A draw from 0..1 is scaled to 0..0.2 and shifted down by 0.1: a nextFloat of
                // 0.75 gives +0.05, so a level of 0.98 becomes 1.03 and is clamped to 1.
                const auto jitter = random.nextFloat() * 2.0f * drawbarJitter - drawbarJitter;
                // Drawbar ids count from 1, so array slot i goes to drawbar i + 1.
                patch.set (ParameterLayoutFamilies::drawbarId ((int) i + 1), juce::jlimit (0.0f, 1.0f, drawbarLevels[i] + jitter));
            }
            break;
    }
}

void RecipeStep::runAll (const std::vector<RecipeStep>& steps, GeneratorPatch& patch)
{
    for (const auto& step : steps)
        step.run (patch);
}

namespace Recipe
{
    RecipeStep fixed (const char* id, float value)
    {
        RecipeStep step;
        step.id = id;
        step.low = value;
        return step;
    }

    RecipeStep range (const char* id, float low, float high)
    {
        // Builds on fixed, which sets id and low, so only kind and high change here.
        auto step = fixed (id, low);
        step.kind = RecipeStep::Kind::range;
        step.high = high;
        return step;
    }

    RecipeStep intRange (const char* id, int low, int high)
    {
        auto step = range (id, (float) low, (float) high);
        step.kind = RecipeStep::Kind::intRange;
        return step;
    }

    RecipeStep waveOneToThree (const char* id)
    {
        auto step = fixed (id, 0.0f);
        step.kind = RecipeStep::Kind::waveOneToThree;
        return step;
    }

    RecipeStep either (const char* id, float probability, float valueWhenTrue, float valueOtherwise)
    {
        // Stored as a range so that valueWhenTrue lands in low and valueOtherwise in high, the
        // fields the either case reads.
        auto step = range (id, valueWhenTrue, valueOtherwise);
        step.kind = RecipeStep::Kind::either;
        step.probability = probability;
        return step;
    }

    RecipeStep withChance (float probability, Steps whenTrue, Steps otherwise)
    {
        RecipeStep step;
        step.kind = RecipeStep::Kind::withChance;
        step.probability = probability;
        step.whenTrue = std::move (whenTrue);
        step.otherwise = std::move (otherwise);
        return step;
    }

    RecipeStep variants (std::vector<Steps> choices)
    {
        RecipeStep step;
        step.kind = RecipeStep::Kind::variants;
        step.choices = std::move (choices);
        return step;
    }

    RecipeStep drawbars (std::array<float, ParameterLayoutFamilies::numDrawbars> levels)
    {
        RecipeStep step;
        step.kind = RecipeStep::Kind::drawbars;
        step.drawbarLevels = levels;
        return step;
    }
}
