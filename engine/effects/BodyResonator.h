#pragma once

#include <array>
#include <cstddef>
#include <vector>

// A wooden-body colour: three damped feedback combs per channel, the right channel's slightly
// longer so the two sides do not ring alike.
class BodyResonator
{
public:
    static constexpr int numCombs = 3;

    void prepare (double sampleRate);
    void reset();
    void setAmount (float newAmount) noexcept { amount = newAmount; }

    // In place; right may be null (mono), then only the left channel is coloured.
    void process (float* left, float* right, int numSamples);

    int getCombLength (int channel, int comb) const noexcept
    {
        return channels[(std::size_t) channel][(std::size_t) comb].length;
    }

private:
    struct Comb
    {
        std::vector<float> buffer;
        int mask = 0, length = 4, writePosition = 0;
        float lowpass = 0.0f;
    };

    using CombSet = std::array<Comb, numCombs>;
    static void processChannel (CombSet& combs, float* samples, int numSamples, float k) noexcept;

    std::array<CombSet, 2> channels;
    float amount = 0.0f;
};
