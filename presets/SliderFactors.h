#pragma once

#include "presets/GeneratorOptions.h"
#include "presets/VibeModifiers.h"

// The seven multipliers a generator run applies to every synth preset, from the sliders (each 0..1,
// all 0.5 giving 0.75, 1, 0.8, 1, 1, 1, 1) and scaled by the vibe words.
struct SliderFactors
{
    float brightness = 1.0f; // FILTER_CUTOFF
    float detune = 1.0f;     // DETUNE
    float space = 1.0f;      // REVERB_MIX, DELAY_MIX, CHORUS_MIX
    float movement = 1.0f;   // LFO1_DEPTH, LFO2_DEPTH, VIBRATO_DEPTH
    float character = 1.0f;  // DRIVE
    float width = 1.0f;      // UNISON_SPREAD and the width above 1 of STEREO_WIDTH
    float softness = 1.0f;   // ATTACK

    static SliderFactors from (const GeneratorOptions& options, const VibeModifiers& vibe);
};
