#pragma once

#include <cstddef>
#include <vector>

// Sixteen frames that morph a sine through a triangle-like and a saw spectrum into a square spectrum,
// each at eleven band-limit levels (level L holds harmonics 1 to 1024 >> L). Shared by every voice.
class MorphWavetable
{
public:
    static constexpr int numFrames = 16;
    static constexpr int numLevels = 11;
    static constexpr int tableSize = 2048;
    static constexpr int tableMask = tableSize - 1;
    static constexpr int maxHarmonics = 1024;

    MorphWavetable();

    // One sample at phase in [0, 1) and phase step dt, morph position 0..1 (clamped).
    float lookup (float phase, float dt, float position) const noexcept;
    // The same for count phases and phase steps at one morph position, into out.
    void lookup (const float* phases, const float* dts, int count, float position, float* out) const noexcept;

    // The highest level whose harmonics all stay below half the sample rate for the phase step dt.
    static int levelFor (float dt) noexcept;

    const float* table (int frame, int level) const noexcept
    {
        return samples.data() + ((std::size_t) frame * numLevels + (std::size_t) level) * tableSize;
    }

    // Amplitude of harmonic k (1-based) in frame n's spectrum, before normalisation.
    static float harmonicAmplitude (int frame, int k) noexcept;

private:
    void buildMorphWavetables();
    static float interpolate (const float* table, float x) noexcept;

    std::vector<float> samples;
};

// The program's one morph wavetable, built on the first call.
const MorphWavetable& getMorphWavetable();
