/*
 * Maps each 0..1 slider linearly and multiplies it by the matching vibe scale. Punch runs the
 * other way for softness: punch 0 gives 1.3 and punch 1 gives 0.7, before the scale.
 */
#include "presets/SliderFactors.h"

SliderFactors SliderFactors::from (const GeneratorOptions& options, const VibeModifiers& vibe)
{
    SliderFactors factors;
    factors.brightness = (options.brightness * 0.7f + 0.4f) * vibe.brightnessScale;
    factors.detune = (options.detune * 1.2f + 0.4f) * vibe.detuneScale;
    factors.space = (options.space * 1.1f + 0.25f) * vibe.spaceScale;
    factors.movement = (options.movement * 1.4f + 0.3f) * vibe.movementScale;
    factors.character = (options.character * 1.4f + 0.3f) * vibe.characterScale;
    factors.width = (options.width * 1.2f + 0.4f) * vibe.widthScale;
    factors.softness = (1.3f - options.punch * 0.6f) * vibe.softnessScale;
    return factors;
}
