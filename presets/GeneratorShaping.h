#pragma once

#include "presets/GeneratorPatch.h"
#include "presets/SliderFactors.h"

#include <functional>

// Shapes one generated synth preset after its recipe: tighter or looser, scaled by the sliders,
// the vibe words' extra layers, the extras each type usually has, up to three modulation slots, slow
// motion, a drive cap and finally a loudness-matched gain. Every rule reads the values the rules
// before it wrote, and draws from the run's random sequence only where its earlier tests held.
class GeneratorShaping
{
public:
    GeneratorShaping (GeneratorPatch& patchToShape, const juce::String& presetType, float detuneSlider,
                      const SliderFactors& sliderFactors, const VibeModifiers& vibeModifiers);

    // Tightness, slider factors, vibe additions, type rules, modulation matrix, motion, drive cap.
    void shape();

    // GAIN from the measurement when there is one (measured at GAIN 0.5), else from an estimate.
    void setGain (const std::function<float()>& measureGain);
    // The same in two halves, for a measurement made elsewhere: the GAIN the patch is measured at, and
    // the GAIN a measurement gives.
    void prepareForMeasuring();
    static float gainFromMeasurement (float measured);

private:
    void tighten();
    void applySliderFactors();
    void addVibeLayers();
    void applyTypeRules();
    void fillModulationMatrix();
    void addMotion();
    void addModSlot (int source, int destination, float amount);

    bool isType (std::initializer_list<const char*> types) const;
    bool isPadLike() const { return isType ({ "Pad", "Atmos", "Texture" }); }
    void multiply (const char* id, float factor, float low, float high);
    void setRandom (const char* id, float low, float high);
    bool chance (float probability) { return patch.draw().chance (probability); }
    // An LFO whose depth is below 0.05 counts as unused, free for a rule to take.
    bool isFree (const char* depthId) const { return patch.get (depthId) < unusedDepth; }

    static constexpr float unusedDepth = 0.05f;

    GeneratorPatch& patch;
    const juce::String type;
    const float detune;
    const SliderFactors factors;
    const VibeModifiers vibe;
    int nextModSlot = 1;
};
