/*
 * Multiplies audio by a gate level for each sixteenth, tracking a position in sixteenths within a
 * 16-step cycle. While the host plays, the position comes from its quarter-note position;
 * otherwise it comes from the gate's own clock, saved at each block's end.
 */
#include "engine/effects/TranceGate.h"

#include <cmath>

namespace
{
    constexpr double sixteenthsPerQuarter = 4.0;
    constexpr double smoothingSeconds = 0.0015;
    constexpr double attackSeconds = 0.003;
    constexpr double pulseDecay = 0.16;
}

void TranceGate::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // At 48 kHz the time constant is 72 samples, so each sample closes about 1.4% of the gap.
    smoothing = (float) (1.0 - std::exp (-1.0 / (smoothingSeconds * sampleRate)));
    clock = 0.0;
    level = 1.0f;
}

double TranceGate::startPosition (const HostTiming& timing, double freeRunningClock) noexcept
{
    auto position = timing.isPlaying ? std::fmod (sixteenthsPerQuarter * timing.ppqPosition, (double) numSteps)
                                     : freeRunningClock;
    // fmod keeps the sign of a negative host position, hence the wrap.
    if (position < 0.0)
        position += numSteps;
    return position;
}

int TranceGate::process (float* const* channels, int numChannels, int numSamples, const HostTiming& timing,
                         const Pattern& pattern)
{
    auto position = startPosition (timing, clock);
    // Sixteenths per sample: at 120 bpm and 48 kHz this is 2 / 48000 * 4 = 1/6000.
    const auto advance = timing.bpm / 60.0 / sampleRate * sixteenthsPerQuarter;
    // The pulse opens over 3 ms, expressed as a fraction of a sixteenth at this tempo.
    const auto attack = juce::jlimit (0.01, 0.3, attackSeconds * timing.bpm / 15.0);

    for (int t = 0; t < numSamples; ++t)
    {
        // The position stays within 0..16, where truncation is the floor.
        const auto whole = (int) position;
        const auto step = whole % numSteps;
        const auto fraction = position - whole;
        double shape = 1.0;
        if (pattern.retrigger[(size_t) step])
            shape = fraction < attack ? fraction / attack : std::exp (-(fraction - attack) / pulseDecay);

        level += ((float) shape * pattern.level[(size_t) step] - level) * smoothing;
        for (int channel = 0; channel < numChannels; ++channel)
            channels[channel][t] *= level;

        position += advance;
        if (position >= numSteps)
            position -= numSteps;
    }

    clock = position;
    return stepAt (position);
}
