#pragma once

#include <cmath>

// Small per-sample helpers shared by the oscillators, LFOs and the voice.
namespace oscillator_math
{
    static constexpr float twoPi = 6.283185307179586f;

    // Brings a phase into [0, 1); also correct for negative phases, which phase modulation produces.
    inline float wrapUnit (float x) noexcept { return x - std::floor (x); }

    // sin (2 pi phase) for any finite phase. An odd Taylor polynomial of degree 11 on the quarter wave
    // around 0 stays within 1e-7 of the true value, far below -100 dB, at a fraction of std::sin's cost.
    inline float sin2Pi (float phase) noexcept
    {
        auto p = wrapUnit (phase);
        if (p > 0.75f)
            p -= 1.0f;
        else if (p > 0.25f)
            p = 0.5f - p;

        const auto x = p * twoPi;
        const auto x2 = x * x;
        return x * (1.0f + x2 * (-1.0f / 6.0f + x2 * (1.0f / 120.0f + x2 * (-1.0f / 5040.0f
                   + x2 * (1.0f / 362880.0f + x2 * (-1.0f / 39916800.0f))))));
    }

    inline float cos2Pi (float phase) noexcept { return sin2Pi (phase + 0.25f); }
}

// Band-limited step correction for a discontinuity at phase 0, with t the phase and dt its step.
inline float polyBlep (float t, float dt) noexcept
{
    if (t < dt)
    {
        const auto u = t / dt;
        return 2.0f * u - u * u - 1.0f;
    }
    if (t > 1.0f - dt)
    {
        const auto u = (t - 1.0f) / dt;
        return u * u + 2.0f * u + 1.0f;
    }
    return 0.0f;
}
