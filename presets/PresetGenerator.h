#pragma once

#include "presets/GeneratorOptions.h"
#include "presets/GeneratorRandom.h"
#include "presets/SliderFactors.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

class PresetManager;

// Makes and saves the presets of one generator run on the live parameter tree: synth presets of the
// chosen type (or the cycle of twenty types) through the base patch, the type's recipe and the shaping
// rules, named from the run's name words and per-group counters, and drum-kit presets. The preset
// library around it removes earlier generated presets and marks the saves as generated.
class PresetGenerator
{
public:
    static constexpr int maxSynthPresets = 1000;
    static constexpr int maxDrumKits = 99;

    PresetGenerator (PresetManager& library, juce::AudioProcessorValueTreeState& tree, const GeneratorOptions& options);

    void run();

    // The same run one preset at a time: makes the next preset and says whether there was one to make.
    bool makeNext();
    int getTotalPresets() const;
    int getPresetsMade() const noexcept { return made; }

    // Whether the options ask for drum kits only.
    static bool isDrumRun (const GeneratorOptions& options) { return options.type.startsWith ("Drum"); }

    // How many synth presets, and how many kits of a drum run, the options ask for, within the limits.
    static int synthPresetCount (const GeneratorOptions& options) { return juce::jlimit (1, maxSynthPresets, options.count); }
    static int drumKitCount (const GeneratorOptions& options) { return juce::jlimit (1, maxDrumKits, options.count); }

private:
    juce::String typeOf (int index) const;
    void makeSynthPreset (int index);
    void makeDrumKitOfRun (int kit);
    void makeDrumKit (int kit, float variation, const juce::String& kitName);
    juce::String nextNumberedName (const juce::String& type, int index);
    juce::String freeName (const juce::String& base) const;

    PresetManager& presets;
    juce::AudioProcessorValueTreeState& parameters;
    const GeneratorOptions options;
    const VibeModifiers vibe;
    const SliderFactors factors;
    GeneratorRandom random;
    std::map<juce::String, int> groupCounters;
    int made = 0;
};
