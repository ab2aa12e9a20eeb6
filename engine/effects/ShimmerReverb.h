#pragma once

#include <array>
#include <cstddef>
#include <vector>

// In-place 8-point fast Walsh-Hadamard transform in natural order, scaled by 1/sqrt(8) so that
// it keeps the energy of the vector (the reverb's lossless mixing matrix).
void hadamard8 (float* values) noexcept;
// The same transform applied to each of count columns of eight rows, one column at a time in effect.
void hadamard8 (float* const* rows, int count) noexcept;

// The master reverb: eight modulated delay lines mixed through a Hadamard matrix, fed through a
// pre-delay and four diffusing all-passes, with an octave-up copy of its own output fed back in.
class ShimmerReverb
{
public:
    static constexpr int numLines = 8;
    static constexpr int numDiffusers = 4;

    // Sizes and clears every buffer, then sets a medium room (size and damping 0.5).
    void prepare (double sampleRate);
    // Clears the buffers, positions and filter states; the size stays as set.
    void reset();

    // Decay time grows with the square of the size; damping darkens the tail.
    void setSize (float size, float damping);
    void setShimmerAmount (float amount) noexcept { shimmerAmount = amount; }

    // Processes in place; left and right may be the same channel (a mono output).
    void process (float* left, float* right, int numSamples, float mix, float width);

    // The octave-up shifter of the shimmer feed: two 45 ms grains read at twice the writing speed.
    float pitchShiftTap (float x);

    float getDecayTimeSeconds() const noexcept { return decayTimeSeconds; }
    int getPreDelaySamples() const noexcept { return preDelaySamples; }
    float getLineDelaySamples (int line) const noexcept { return lines[(std::size_t) line].delay; }

private:
    struct Line
    {
        std::vector<float> buffer;
        int mask = 0, writePosition = 0;
        float delay = 0.0f, gain = 0.0f, lowpass = 0.0f;
        double modulationPhase = 0.0;
    };

    struct Diffuser
    {
        std::vector<float> buffer;
        int mask = 0, length = 1, writePosition = 0;
    };

    // The rotating sines of the eight lines' delay modulation.
    struct Modulation
    {
        float sines[numLines], cosines[numLines];
        float stepSin, stepCos;
    };

    // Pieces of the block are shorter than the shortest line, so every line read in a piece comes
    // from earlier pieces: the lines are read for the whole piece first, then written.
    static constexpr int maxPieceLength = 256;

    float diffuse (float x) noexcept;
    void processPiece (float* left, float* right, int numSamples, float mix, float width, Modulation& modulation) noexcept;
    void readLines (int numSamples, Modulation& modulation) noexcept;
    void feedShimmer (int numSamples);
    void writeLines (int numSamples) noexcept;

    double sampleRate = 44100.0;
    std::array<Line, numLines> lines;
    std::array<Diffuser, numDiffusers> diffusers;
    int pieceLength = maxPieceLength;
    std::array<std::array<float, maxPieceLength>, numLines> taps {};
    std::array<float, maxPieceLength> feed {}, mids {};

    std::vector<float> preDelayBuffer;
    int preDelayMask = 0, preDelayWrite = 0, preDelaySamples = 0;
    float dampingCoefficient = 0.0f;
    float decayTimeSeconds = 0.0f;

    std::vector<float> shimmerBuffer;
    int shimmerMask = 0, shimmerWrite = 0;
    float grainLength = 1.0f, grainPhase = 0.0f, shimmerLowpass = 0.0f;
    float shimmerAmount = 0.0f, shimmerFeedScale = 1.0f, lastMidOutput = 0.0f;
};
