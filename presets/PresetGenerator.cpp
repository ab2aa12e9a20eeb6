#include "presets/PresetGenerator.h"
#include "engine/common/ParameterLayout.h"
#include "presets/GeneratorRecipes.h"
#include "presets/GeneratorShaping.h"
#include "presets/PresetManager.h"

namespace
{
    const juce::StringArray typeCycle { "Lead", "Pad", "Bass", "Pluck", "Keys", "Guitar", "Organ", "Strings", "Stab", "Piano",
                                        "Bass", "Bell", "Arp", "Guitar", "Brass", "Organ", "Piano", "Atmos", "Texture", "Strings" };

    const juce::StringArray nameWords {
        "Aurora", "Neon",   "Vapor",  "Crystal", "Ember",   "Nova",   "Drift",   "Pulse",  "Halo",   "Cobalt",
        "Mirage", "Lunar",  "Velvet", "Onyx",    "Prism",   "Echo",   "Solar",   "Frost",  "Dusk",   "Zenith",
        "Cosmo",  "Helix",  "Quartz", "Saffron", "Indigo",  "Cipher", "Tide",    "Glacier", "Comet", "Mecha",
        "Retro",  "Hyper",  "Astral", "Crimson", "Polar",   "Liquid", "Static",  "Phase",  "Vivid",  "Noir",
        "Plasma", "Sable",  "Aero",   "Fable",   "Riven",   "Halcyon", "Cyan",   "Magma",  "Spectre", "Vega",
    };

    constexpr const char* drumGroup = "Drums - ";
    constexpr const char* allTypes = "All";
    constexpr const char* factoryKitName = "Rock Kit";
    constexpr float drumKitGain = 0.5f;
    constexpr float minimumVariation = 0.05f;
}

PresetGenerator::PresetGenerator (PresetManager& library, juce::AudioProcessorValueTreeState& tree, const GeneratorOptions& runOptions)
    : presets (library),
      parameters (tree),
      options (runOptions),
      vibe (VibeModifiers::fromWords (runOptions.vibeWords)),
      factors (SliderFactors::from (runOptions, vibe)),
      random ((juce::int64) runOptions.seed)
{
}

void PresetGenerator::run()
{
    while (makeNext())
        ;
}

int PresetGenerator::getTotalPresets() const
{
    if (isDrumRun (options))
        return drumKitCount (options);
    return synthPresetCount (options) + (options.type == allTypes ? 1 : 0);
}

bool PresetGenerator::makeNext()
{
    if (made >= getTotalPresets())
        return false;

    const auto step = made++;
    if (isDrumRun (options))
        makeDrumKitOfRun (step + 1);
    else if (step < synthPresetCount (options))
        makeSynthPreset (step);
    else
        makeDrumKit (1, 0.0f, factoryKitName);
    return true;
}

juce::String PresetGenerator::typeOf (int index) const
{
    if (options.type.isNotEmpty() && options.type != allTypes)
        return options.type;
    return typeCycle[index % typeCycle.size()];
}

void PresetGenerator::makeSynthPreset (int index)
{
    const auto type = typeOf (index);
    GeneratorPatch patch (parameters, random);
    GeneratorRecipes::applyBasePatch (patch, presets.onSetHarmonics);
    GeneratorRecipes::applyRecipe (type, patch);

    GeneratorShaping shaping (patch, type, options.detune, factors, vibe);
    shaping.shape();
    shaping.setGain (presets.onMeasureGain);

    presets.savePreset (freeName (nextNumberedName (type, index)));
}

juce::String PresetGenerator::nextNumberedName (const juce::String& type, int index)
{
    const auto group = (type == "Stab" || type == "Arp") ? juce::String ("Pluck") : type;
    const auto number = ++groupCounters[group];
    return group + " - " + nameWords[index % nameWords.size()] + " " + juce::String (number).paddedLeft ('0', 2);
}

juce::String PresetGenerator::freeName (const juce::String& base) const
{
    auto name = base;
    for (int counter = 2; presets.presetFileExists (name); ++counter)
        name = base + " (" + juce::String (counter) + ")";
    return name;
}

void PresetGenerator::makeDrumKitOfRun (int kit)
{
    const auto& genres = drumKitGenreNames();
    const auto genre = juce::jmax (0, genres.indexOf (options.genre, true));
    const auto count = drumKitCount (options);
    const auto variation = count > 1 ? random.randomFloat (minimumVariation, 1.0f) : 0.0f;
    makeDrumKit (genre + 1, variation, genres[genre] + " Kit " + juce::String (kit));
}

void PresetGenerator::makeDrumKit (int kit, float variation, const juce::String& kitName)
{
    GeneratorPatch patch (parameters, random);
    GeneratorRecipes::applyBasePatch (patch, presets.onSetHarmonics);
    patch.set ("DRUMKIT", (float) kit);
    patch.set ("DRUMKIT_VAR", variation);
    patch.set ("GAIN", drumKitGain);
    presets.savePreset (freeName (drumGroup + kitName));
}
