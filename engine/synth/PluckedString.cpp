/*
 * Simulates a string as a circular delay line one period long. pluck writes a filtered noise burst
 * of one period ahead of writePos, and repluck adds noise to the period already there. Each
 * sample, read takes the value delay samples behind writePos by linear interpolation. write
 * lowpasses that value, scales it, subtracts a coupling feed, passes it through optional allpass
 * stages, and stores it at writePos. stepStringPair runs two strings in step, feeding the sum of
 * their outputs back into both, and it must read both strings before writing either.
 */
#include "engine/synth/PluckedString.h"
#include "engine/synth/VoiceRandom.h"

#include <algorithm>
#include <cmath>

PluckedString::PluckedString()
    : buffer ((size_t) bufferSize, 0.0f), burst ((size_t) bufferSize, 0.0f)
{
}

void PluckedString::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writePos = 0;
    lowpassState = 0.0f;
    allpassIn.fill (0.0f);
    allpassOut.fill (0.0f);
    // Recomputes delay for the new rate: 48000 / 220 gives about 218.2 samples.
    setFrequency (220.0f);
}

void PluckedString::setFrequency (float hz) noexcept
{
    frequency = std::clamp (hz, 20.0f, 8000.0f);
    auto newDelay = (float) (sampleRate / frequency);
    if (allpassOn)
    {
        const auto a = allpassCoefficient;
        // Each first-order allpass stage in write delays low frequencies by (1 − a)/(1 + a)
        // samples, and three of those are taken off the loop: a = 0.5 removes one sample. The
        // clamp below keeps read's two taps inside the buffer.
        newDelay -= 3.0f * (1.0f - a) / (1.0f + a);
    }
    delay = std::clamp (newDelay, 2.0f, (float) (bufferSize - 2));
}

float PluckedString::excitationGain (float amplitude) noexcept
{
    const auto v = std::clamp (amplitude, 0.0f, 1.0f);
    // Amplitude 0.5 gives 0.0375 + 0.35 = 0.3875, and 1 gives 1. The linear term never drops below
    // 0.07, so even amplitude 0 excites the string.
    return 0.3f * v * v * v + 0.7f * (amplitude < 0.1f ? 0.1f : std::min (amplitude, 1.0f));
}

void PluckedString::pluck (float amplitude, float brightness, juce::Random& random, bool windowed) noexcept
{
    const auto n = (int) delay < 3 ? 2 : (int) delay;
    const auto pick = windowed ? 0.12f : pickPosition;
    // e is the pick offset in samples: a 200-sample period with pick 0.12 gives 24.
    const auto e = std::max (1, (int) ((float) n * pick));
    const auto bb = std::clamp (brightness, 0.0f, 1.0f);

    // h smooths the noise with one pole: brightness 0 gives 0.5 and a darker burst, brightness 1
    // gives 0.1.
    float h = 0.5f - 0.4f * bb;
    int g = n;
    if (windowed)
    {
        h = 0.72f - 0.58f * bb;
        const auto l = (int) ((1.0f - 0.55f * bb) * (float) n);
        // The Hann window spans the whole period at brightness 0 and 45% of it at brightness 1 (90
        // of 200 samples), never fewer than 8 samples; the burst is zero beyond it.
        g = l > 7 ? std::min (n, l) : 8;
    }

    float s = 0.0f;
    for (int j = 0; j < n; ++j)
    {
        s = randomBipolar (random) * (1.0f - h) + s * h;
        float w = 1.0f;
        if (windowed)
            w = j < g ? 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) j / (float) (g - 1)) : 0.0f;
        burst[(size_t) j] = w * s;
    }

    const auto gain = excitationGain (amplitude);
    const auto comb = windowed ? 0.4f : 1.0f;
    for (int j = 0; j < n; ++j)
    {
        // Subtracting the burst delayed by e puts comb notches in its spectrum; the windowed burst
        // is notched only to 0.4 depth.
        const auto combed = burst[(size_t) j] - comb * (j >= e ? burst[(size_t) (j - e)] : 0.0f);
        buffer[(size_t) ((writePos + j) & bufferMask)] = combed * gain;
    }
    // After the advance, read's position, delay behind writePos, lands on the burst's first
    // sample.
    writePos = (writePos + n) & bufferMask;
    lowpassState = 0.0f;
}

void PluckedString::repluck (float amplitude, float brightness, juce::Random& random, bool windowed) noexcept
{
    const auto d = (int) delay;
    const auto n = std::max (d, 2);
    const auto bb = std::clamp (brightness, 0.0f, 1.0f);
    const auto h = (windowed ? 0.72f : 0.5f) - (windowed ? 0.58f : 0.4f) * bb;
    const auto gain = 0.9f * excitationGain (amplitude);
    // The noise is added onto the period currently in the loop at 0.9 of a pluck's gain, without
    // moving writePos or clearing what is already there.
    const auto start = (writePos - d) & bufferMask;

    float s = 0.0f;
    for (int j = 0; j < n; ++j)
    {
        s = randomBipolar (random) * (1.0f - h) + s * h;
        buffer[(size_t) ((start + j) & bufferMask)] += s * gain;
    }
}

float PluckedString::read() const noexcept
{
    auto position = (float) writePos - delay;
    // The position wraps into the buffer, and the two neighbouring samples are interpolated by the
    // fractional part.
    while (position < 0.0f)
        position += (float) bufferSize;
    const auto whole = (int) position;
    const auto fraction = position - (float) whole;
    const auto a = buffer[(size_t) (whole & bufferMask)];
    const auto b = buffer[(size_t) ((whole + 1) & bufferMask)];
    return a + (b - a) * fraction;
}

void PluckedString::write (float y, float feed) noexcept
{
    // A one-pole lowpass: a larger damping keeps more of the previous value, so the string decays
    // darker.
    lowpassState = y + (lowpassState - y) * damping;
    auto x = lowpassState * loopGain - feed;
    if (allpassOn)
    {
        const auto a = allpassCoefficient;
        for (int stage = 0; stage < numAllpassStages; ++stage)
        {
            // A first-order allpass per stage, each with its own input and output history.
            const auto out = a * x + allpassIn[(size_t) stage] - a * allpassOut[(size_t) stage];
            allpassIn[(size_t) stage] = x;
            allpassOut[(size_t) stage] = out;
            x = out;
        }
    }
    // write stores at writePos and then advances it, so read must come first within each sample.
    buffer[(size_t) writePos] = x;
    writePos = (writePos + 1) & bufferMask;
}

StringPairOutput stepStringPair (PluckedString& first, PluckedString& second, float frequency, float ratio,
                                 float coupling, float outputGain) noexcept
{
    first.setFrequency (frequency);
    // Both delays are recomputed every sample, so frequency and ratio may change per sample.
    second.setFrequency (frequency * ratio);
    const auto y1 = first.read();
    const auto y2 = second.read();
    // Both strings get the same feed, the sum of both outputs times coupling; write subtracts it,
    // and a coupling of 0 leaves the two strings independent.
    const auto feed = (y1 + y2) * coupling;
    first.write (y1, feed);
    second.write (y2, feed);
    return { y1 * outputGain, y2 * outputGain };
}
