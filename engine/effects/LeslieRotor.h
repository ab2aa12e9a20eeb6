#pragma once

#include "engine/common/EngineTypes.h"

#include <vector>

// A two-band rotary speaker: the treble horn and the bass drum each spin a Doppler delay and an
// amplitude swirl, and speed up or slow down with their own inertia when the mode changes.
class LeslieRotor
{
public:
    static constexpr float slowHornSpeed = 0.8f, fastHornSpeed = 6.6f;
    static constexpr float slowDrumSpeed = 0.65f, fastDrumSpeed = 5.7f;

    // Sizes and clears the delay buffers and sets both rotors to their slow speeds.
    void prepare (double sampleRate);
    // Clears the sound held in the delays; the rotors keep spinning as they were.
    void reset();
    void setMode (LeslieMode newMode) noexcept { mode = newMode; }

    // Stereo, in place. Off leaves the signal alone and the rotors standing.
    void process (float* left, float* right, int numSamples);

    double getHornSpeed() const noexcept { return hornSpeed; }
    double getDrumSpeed() const noexcept { return drumSpeed; }
    int getBufferSize() const noexcept { return (int) hornBuffer.size(); }

private:
    float tap (const std::vector<float>& buffer, int writePosition, float delay) const noexcept;

    double sampleRate = 44100.0;
    LeslieMode mode = LeslieMode::Off;
    std::vector<float> hornBuffer, drumBuffer;
    int mask = 0, hornWrite = 0, drumWrite = 0;
    // Speeds glide by a few millionths per sample: float would round the glide away.
    double hornSpeed = slowHornSpeed, drumSpeed = slowDrumSpeed;
    double hornPhase = 0.0, drumPhase = 0.0;
    float crossoverState = 0.0f;
    double hornGlide = 0.0, drumGlide = 0.0;
    float crossover = 0.0f;
};
