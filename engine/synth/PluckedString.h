#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

// A delay-line string: a burst of filtered noise circulates through a damped loop, optionally through
// three all-pass stages that stretch the upper partials as a stiff string does. Its buffers are sized
// when it is built, so plucking and stepping never allocate.
class PluckedString
{
public:
    static constexpr int bufferSize = 16384;
    static constexpr int bufferMask = bufferSize - 1;
    static constexpr int numAllpassStages = 3;

    PluckedString();

    // Zeroes the loop and returns to 220 Hz at the given rate.
    void prepare (double sampleRate);

    void setFrequency (float hz) noexcept;
    // Writes one period of excitation ahead of the read point.
    void pluck (float amplitude, float brightness, juce::Random& random, bool windowed) noexcept;
    // Adds a fresh burst over the period behind the write point, for repeated picking of a sounding string.
    void repluck (float amplitude, float brightness, juce::Random& random, bool windowed) noexcept;

    // The current output, read a delay behind the write point.
    float read() const noexcept;
    // Feeds one sample back into the loop: y is this sample's read() and feed the coupling from both strings.
    void write (float y, float feed) noexcept;

    float getFrequency() const noexcept { return frequency; }
    float getDelay() const noexcept { return delay; }

    float damping = 0.3f;
    float loopGain = 0.9985f;
    float pickPosition = 0.25f;
    float allpassCoefficient = 0.0f;
    bool allpassOn = false;

private:
    static float excitationGain (float amplitude) noexcept;

    double sampleRate = 44100.0;
    std::vector<float> buffer, burst;
    int writePos = 0;
    float delay = 100.0f;
    float frequency = 220.0f;
    float lowpassState = 0.0f;
    std::array<float, numAllpassStages> allpassIn {}, allpassOut {};
};

struct StringPairOutput
{
    float left = 0.0f, right = 0.0f;
};

// One sample of a voice's two strings at frequency f (the second at f x ratio), coupled through their
// summed output.
StringPairOutput stepStringPair (PluckedString& first, PluckedString& second, float frequency, float ratio,
                                 float coupling, float outputGain) noexcept;
