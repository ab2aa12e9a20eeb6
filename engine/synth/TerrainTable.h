#pragma once

#include <cstddef>
#include <vector>

// A smooth two-dimensional landscape of summed sines that the Terrain waveform reads along a circle.
class TerrainTable
{
public:
    static constexpr int size = 256;

    TerrainTable();

    float at (int row, int column) const noexcept { return values[(std::size_t) (row * size + column)]; }

    // One sample of the circular orbit at phase 0..1 with a radius set by the position 0..1 (clamped).
    float orbit (float phase, float position) const noexcept;

private:
    void buildTerrainTable();

    std::vector<float> values;
};

// The program's one terrain table, built on the first call.
const TerrainTable& getTerrainTable();
