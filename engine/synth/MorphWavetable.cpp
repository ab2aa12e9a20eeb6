/*
 * Builds a fixed bank of 16 morph frames × 11 band-limit levels × 2048 samples, 360,448 floats in
 * all, and reads it with interpolation. The constructor turns harmonicAmplitude's spectrum for
 * each frame and level into one cycle by inverse FFT and normalises it. lookup picks a level per
 * sample from the phase step through levelFor, reads two neighbouring frames with interpolate, and
 * blends them by morph position.
 */
#include "engine/synth/MorphWavetable.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

MorphWavetable::MorphWavetable()
    : samples ((size_t) numFrames * numLevels * tableSize, 0.0f)
{
    buildMorphWavetables();
}

float MorphWavetable::harmonicAmplitude (int frame, int k) noexcept
{
    // c runs 0..1 across the frames and splits into thirds. In the first third, odd harmonics at
    // up to 1/k² are added to a pure sine. In the second, odd harmonics move from 1/k² to 1/k
    // while even ones rise to 1/k. In the third, the even ones fade out again. Frame 5 gives c =
    // 1/3, with odd harmonics at 1/k² and no even ones; frame 15 leaves only odd harmonics at 1/k.
    const auto c = (float) frame / (float) (numFrames - 1);
    const auto kf = (float) k;
    const auto odd = (k % 2) == 1;

    if (c < 1.0f / 3.0f)
    {
        const auto s = 3.0f * c;
        if (k == 1)
            return 1.0f;
        return odd ? s / (kf * kf) : 0.0f;
    }
    if (c < 2.0f / 3.0f)
    {
        const auto s = 3.0f * (c - 1.0f / 3.0f);
        return odd ? 1.0f / (kf * kf) + s * (1.0f / kf - 1.0f / (kf * kf)) : s / kf;
    }
    const auto s = 3.0f * (c - 2.0f / 3.0f);
    return odd ? 1.0f / kf : (1.0f - s) / kf;
}

void MorphWavetable::buildMorphWavetables()
{
    // The inverse transform of a spectrum held in the imaginary parts gives minus the sine series,
    // so every frame comes out inverted; the normalisation below keeps that sign.
    juce::dsp::FFT fft (11);
    // An order-11 transform has 2048 points, matching tableSize; JUCE's real-only transforms work
    // in a buffer of twice that size.
    std::vector<float> buffer (2 * tableSize);

    for (int frame = 0; frame < numFrames; ++frame)
    {
        for (int level = 0; level < numLevels; ++level)
        {
            // Level 0 keeps 1024 harmonics, and level 10 keeps only the fundamental.
            const auto harmonics = maxHarmonics >> level;
            std::fill (buffer.begin(), buffer.end(), 0.0f);
            for (int k = 1; k <= harmonics; ++k)
                buffer[(size_t) (2 * k + 1)] = harmonicAmplitude (frame, k);

            fft.performRealOnlyInverseTransform (buffer.data());

            auto* destination = samples.data() + ((size_t) frame * numLevels + (size_t) level) * tableSize;
            float peak = 1.0e-9f;
            for (int i = 0; i < tableSize; ++i)
                peak = std::max (peak, std::abs (buffer[(size_t) i]));
            for (int i = 0; i < tableSize; ++i)
                destination[i] = buffer[(size_t) i] / peak;
        }
    }
}

int MorphWavetable::levelFor (float dt) noexcept
{
    // A zero or negative step uses level 0, with every harmonic.
    if (dt <= 1.0e-7f)
        return 0;

    // m is the highest harmonic below Nyquist; 1024 or more allows level 0. For example, dt = 0.01
    // gives m = 50, highest bit 5 and level 5, with 32 harmonics. A step above 0.5 gives m = 0,
    // which clamps to level 10.
    const auto m = (int) std::floor (0.5f / dt);
    if (m > maxHarmonics - 1)
        return 0;

    // ceil (log2 (1024 / m)) equals 10 minus the index of m's highest set bit.
    const auto highestBit = m <= 1 ? 0 : 31 - __builtin_clz ((unsigned) m);
    return std::clamp (10 - highestBit, 0, numLevels - 1);
}

float MorphWavetable::interpolate (const float* table, float x) noexcept
{
    const auto whole = (int) x;
    const auto i = whole & tableMask;
    const auto j = (whole + 1) & tableMask;
    return table[i] + (table[j] - table[i]) * (x - std::floor (x));
}

float MorphWavetable::lookup (float phase, float dt, float position) const noexcept
{
    float out = 0.0f;
    lookup (&phase, &dt, 1, position, &out);
    return out;
}

void MorphWavetable::lookup (const float* phases, const float* dts, int count, float position, float* out) const noexcept
{
    // Frame choice and blend are worked out once per call. Position 0.5 gives 7.5, so frames 7 and
    // 8 are mixed equally; position 1 gives frame 15 twice.
    const auto f = std::clamp (position, 0.0f, 1.0f);
    const auto a = (int) (15.0f * f);
    const auto b = std::min (a + 1, numFrames - 1);
    const auto blend = 15.0f * f - (float) a;
    for (int j = 0; j < count; ++j)
    {
        const auto level = levelFor (dts[j]);
        const auto x = (float) tableSize * phases[j];
        const auto valueA = interpolate (table (a, level), x);
        const auto valueB = interpolate (table (b, level), x);
        out[j] = valueA + (valueB - valueA) * blend;
    }
}

const MorphWavetable& getMorphWavetable()
{
    // A function-local static is built once, with thread-safe initialisation; the first caller
    // pays for all 176 inverse transforms.
    static const MorphWavetable wavetable;
    return wavetable;
}
