#pragma once

#include "presets/GeneratorPatch.h"

#include <functional>
#include <vector>

// The patch every generated preset starts from and the randomised recipe of each preset type, as
// data tables read by a small interpreter (RecipeStep).
class GeneratorRecipes
{
public:
    // Writes the base patch. Parameters it does not name (drawbars, attack-noise shape, glide mode,
    // arpeggiator, strum, sample settings...) keep what the previous preset left. The harmonics hook,
    // when set, receives an empty table.
    static void applyBasePatch (GeneratorPatch& patch, const std::function<void (const std::vector<float>&)>& setHarmonics);

    // Runs the recipe of a type, compared exactly; any other text takes the "Texture" recipe.
    static void applyRecipe (const juce::String& type, GeneratorPatch& patch);
};
