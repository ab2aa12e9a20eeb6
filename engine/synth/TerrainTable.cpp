/*
 * Builds a 256 by 256 grid of four summed sines, scaled so its largest magnitude is 1, which the
 * Terrain waveform reads along a circle. The constructor fills the grid once, orbit samples it
 * bilinearly around the grid's centre, and getTerrainTable shares one instance.
 */
#include "engine/synth/TerrainTable.h"
#include "engine/synth/OscillatorMath.h"

#include <algorithm>
#include <cmath>

TerrainTable::TerrainTable()
    : values ((size_t) size * size, 0.0f)
{
    buildTerrainTable();
}

void TerrainTable::buildTerrainTable()
{
    constexpr double pi = 3.14159265358979323846;
    // Starts just above zero, so the final division never divides by zero, even if every value
    // were 0.
    double peak = 1.0e-9;
    for (int r = 0; r < size; ++r)
    {
        const auto y = r / 255.0 * 2.0 - 1.0;
        for (int q = 0; q < size; ++q)
        {
            const auto x = q / 255.0 * 2.0 - 1.0;
            const auto value = 0.6 * std::sin (pi * (2.0 * x + y)) + 0.4 * std::sin (pi * (3.0 * y - 2.0 * x))
                             + 0.3 * std::sin (4.0 * pi * (x * x + y * y)) + 0.2 * std::sin (5.0 * pi * x * y);
            values[(size_t) (r * size + q)] = (float) value;
            peak = std::max (peak, std::abs (value));
        }
    }
    for (auto& value : values)
        value = (float) (value / peak);
}

float TerrainTable::orbit (float phase, float position) const noexcept
{
    // The radius runs from 0.12 to 0.94 of the half-width, so the circle stays off both the centre
    // and the edges. For example, position 0.5 gives 0.53.
    const auto radius = std::clamp (position, 0.0f, 1.0f) * 0.82f + 0.12f;
    const auto u = (oscillator_math::cos2Pi (phase) * radius * 0.5f + 0.5f) * 255.0f;
    const auto v = (oscillator_math::sin2Pi (phase) * radius * 0.5f + 0.5f) * 255.0f;
    const auto c0 = (int) u, r0 = (int) v;
    // Clamping the neighbour keeps u or v at exactly 255 inside the grid; the weight there is 0.
    const auto c1 = std::min (c0 + 1, size - 1), r1 = std::min (r0 + 1, size - 1);
    const auto wu = u - (float) c0, wv = v - (float) r0;
    const auto top = at (r0, c0) + (at (r0, c1) - at (r0, c0)) * wu;
    const auto bottom = at (r1, c0) + (at (r1, c1) - at (r1, c0)) * wu;
    return top + (bottom - top) * wv;
}

const TerrainTable& getTerrainTable()
{
    static const TerrainTable terrain;
    return terrain;
}
