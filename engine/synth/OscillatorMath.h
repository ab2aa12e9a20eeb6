#pragma once

#include <algorithm>
#include <cmath>

// Small per-sample helpers shared by the oscillators, LFOs and the voice.
namespace oscillator_math
{
    static constexpr float twoPi = 6.283185307179586f;

    // Brings a phase into [0, 1); also correct for negative phases, which phase modulation produces.
    inline float wrapUnit (float x) noexcept { return x - std::floor (x); }

    // wrapUnit, exactly, for the phase loops, where a value rarely leaves [0, 1) by more than a cycle:
    // the usual path is a comparison or two that the branch predictor gets right, so the chain from
    // one sample's phase to the next stays a few cycles long instead of a float-to-integer round trip.
    inline float wrapPhase (float x) noexcept
    {
        if (x >= 1.0f)
            return x < 2.0f ? x - 1.0f : wrapUnit (x);
        if (x < 0.0f)
            return x >= -1.0f ? x + 1.0f : wrapUnit (x);
        return x;
    }

    // sin (2 pi phase) for a phase in [0, 1]. The phase is folded onto the quarter wave without branches
    // (oscillator phases are unpredictable to a branch predictor, and loops over unison voices then
    // vectorise), where an odd Taylor polynomial of degree 11 stays within 1e-7 of the true value,
    // far below -100 dB, at a fraction of std::sin's cost.
    inline float sin2PiUnit (float phase) noexcept
    {
        const auto q = phase - 0.5f;                   // sin (2 pi phase) = -sin (2 pi q)
        const auto a = std::abs (q);
        const auto x = std::min (a, 0.5f - a) * twoPi; // sin (2 pi a) = sin (2 pi (0.5 - a))
        const auto x2 = x * x;
        const auto y = x * (1.0f + x2 * (-1.0f / 6.0f + x2 * (1.0f / 120.0f + x2 * (-1.0f / 5040.0f
                       + x2 * (1.0f / 362880.0f + x2 * (-1.0f / 39916800.0f))))));
        return std::copysign (y, -q);
    }

    // sin (2 pi phase) for any finite phase.
    inline float sin2Pi (float phase) noexcept { return sin2PiUnit (wrapUnit (phase)); }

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
