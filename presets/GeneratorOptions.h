#pragma once

#include <juce_core/juce_core.h>

// What one run of the local preset generator makes: how many presets of which type, the drum genre,
// the vibe words and the seven sliders (each 0..1). One seed gives one set of presets.
struct GeneratorOptions
{
    int count = 10;
    int seed = 0;
    float brightness = 0.5f;
    float detune = 0.5f;
    float space = 0.5f;
    float movement = 0.5f;
    float character = 0.5f;
    float width = 0.5f;
    float punch = 0.5f;
    // False: the run replaces the generated presets of its kind (synth presets or drum kits; with "All"
    // also the kit such a run made before).
    bool addToExisting = false;
    // More were asked than one run makes (count holds the most it makes): the run's texts say so.
    bool countCapped = false;
    // "All", one preset type, or a text starting with "Drum" for drum kits only.
    juce::String type { "All" };
    juce::String genre { "Rock" };
    juce::String vibeWords;
};
