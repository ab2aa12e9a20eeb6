/*
 * Simulates a rotating speaker. The mid signal is split at 800 Hz: the highs go to a horn delay
 * line and the lows to a drum delay line. Each rotor's delay is modulated in opposite directions
 * for left and right, which gives Doppler, and its amplitude swirls. The rotor speeds glide
 * towards the slow or fast targets with separate lags, and the rotor phases persist across blocks.
 * prepare must run first, because process returns at once while the buffers are empty.
 */
#include "engine/effects/LeslieRotor.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace
{
    constexpr double maxDelaySeconds = 0.03;
    constexpr double hornLagSeconds = 0.7, drumLagSeconds = 2.6;
    constexpr double crossoverHz = 800.0;
    constexpr double hornExcursionSeconds = 0.0007, drumExcursionSeconds = 0.00035;
    constexpr float minimumDelay = 2.0f;
    constexpr float hornSwirl = 0.35f, drumSwirl = 0.22f;
    constexpr float rotorGain = 0.78f, directGain = 0.22f;
    constexpr double twoPi = juce::MathConstants<double>::twoPi;
}

void LeslieRotor::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // At 48 kHz: 8 + 1440 = 1448 samples, rounded up to 2048.
    const auto size = juce::nextPowerOfTwo (8 + (int) (maxDelaySeconds * sampleRate));
    hornBuffer.assign ((size_t) size, 0.0f);
    drumBuffer.assign ((size_t) size, 0.0f);
    mask = size - 1;

    // 1 - exp (-1 / (lag x rate)): the share of the way to the target speed covered per sample.
    hornGlide = -std::expm1 (-1.0 / (hornLagSeconds * sampleRate));
    drumGlide = -std::expm1 (-1.0 / (drumLagSeconds * sampleRate));
    // One-pole coefficient for the crossover: at 48 kHz it is about 0.90.
    crossover = (float) std::exp (-twoPi * crossoverHz / sampleRate);

    // reset clears only the audio state, so prepare itself restarts the phases and sets both
    // rotors to slow speed.
    reset();
    hornPhase = drumPhase = 0.0;
    hornSpeed = slowHornSpeed;
    drumSpeed = slowDrumSpeed;
}

void LeslieRotor::reset()
{
    std::fill (hornBuffer.begin(), hornBuffer.end(), 0.0f);
    std::fill (drumBuffer.begin(), drumBuffer.end(), 0.0f);
    hornWrite = drumWrite = 0;
    crossoverState = 0.0f;
}

float LeslieRotor::tap (const std::vector<float>& buffer, int writePosition, float delay) const noexcept
{
    // A position below zero wraps once, so delays must stay below the buffer's size.
    auto position = (float) writePosition - delay;
    if (position < 0.0f)
        position += (float) buffer.size();
    const auto whole = (int) position;
    const auto fraction = position - (float) whole;
    const auto a = buffer[(size_t) (whole & mask)];
    const auto b = buffer[(size_t) ((whole + 1) & mask)];
    // Linear interpolation between the two samples next to the position.
    return a + fraction * (b - a);
}

void LeslieRotor::process (float* left, float* right, int numSamples)
{
    // While the rotor is off, its speeds do not glide, so they resume from where they were.
    if (mode == LeslieMode::Off || hornBuffer.empty())
        return;

    const auto fast = mode == LeslieMode::Fast;
    const auto hornTarget = (double) (fast ? fastHornSpeed : slowHornSpeed);
    const auto drumTarget = (double) (fast ? fastDrumSpeed : slowDrumSpeed);
    // At 48 kHz the depth is 33.6 samples for the horn and 16.8 for the drum.
    const auto hornExcursion = (float) (hornExcursionSeconds * sampleRate);
    const auto drumExcursion = (float) (drumExcursionSeconds * sampleRate);

    // The rotor angles advance by under a thousandth of a turn per sample: their sines are rotated
    // forward with short series for that small step and taken exactly again at every block.
    auto hornSin = std::sin (twoPi * hornPhase), hornCos = std::cos (twoPi * hornPhase);
    auto drumSin = std::sin (twoPi * drumPhase), drumCos = std::cos (twoPi * drumPhase);
    const auto rotate = [] (double& sine, double& cosine, double step)
    {
        // Third-order sine and second-order cosine of the small step, applied as a rotation.
        const auto stepSin = step - step * step * step / 6.0, stepCos = 1.0 - 0.5 * step * step;
        const auto s = sine;
        sine = s * stepCos + cosine * stepSin;
        cosine = cosine * stepCos - s * stepSin;
    };

    for (int t = 0; t < numSamples; ++t)
    {
        // Each sample covers the glide share of the remaining distance to the target speed.
        hornSpeed += (hornTarget - hornSpeed) * hornGlide;
        drumSpeed += (drumTarget - drumSpeed) * drumGlide;

        // Both channels are read here, so right must not be null.
        const auto mid = 0.5f * (left[t] + right[t]);
        // The lowpass output feeds the drum and the remainder feeds the horn, so the two parts add
        // back up to the mid signal.
        crossoverState += (mid - crossoverState) * (1.0f - crossover);
        hornBuffer[(size_t) hornWrite] = mid - crossoverState;
        drumBuffer[(size_t) drumWrite] = crossoverState;

        // The far side of a rotor is half a turn away: its sine is the near side's, negated.
        const auto horn = (float) hornSin, drum = (float) drumSin;
        // Centring at minimum + excursion keeps the delay at 2 samples or more: the horn at 48 kHz
        // swings between 2 and 69.2.
        const auto hornBase = minimumDelay + hornExcursion;
        const auto drumBase = minimumDelay + drumExcursion;
        const auto hornL = tap (hornBuffer, hornWrite, hornBase + hornExcursion * horn);
        const auto hornR = tap (hornBuffer, hornWrite, hornBase - hornExcursion * horn);
        const auto drumL = tap (drumBuffer, drumWrite, drumBase + drumExcursion * drum);
        const auto drumR = tap (drumBuffer, drumWrite, drumBase - drumExcursion * drum);

        // The amplitude swirl has opposite signs on the two sides, in step with the delay.
        left[t] = rotorGain * (drumL * (1.0f + drumSwirl * drum) + hornL * (1.0f + hornSwirl * horn))
                  + directGain * left[t];
        right[t] = rotorGain * (drumR * (1.0f - drumSwirl * drum) + hornR * (1.0f - hornSwirl * horn))
                   + directGain * right[t];

        hornWrite = (hornWrite + 1) & mask;
        drumWrite = (drumWrite + 1) & mask;
        // The phases are kept in turns, so the sines can be taken again exactly at the next block.
        hornPhase += hornSpeed / sampleRate;
        drumPhase += drumSpeed / sampleRate;
        rotate (hornSin, hornCos, twoPi * hornSpeed / sampleRate);
        rotate (drumSin, drumCos, twoPi * drumSpeed / sampleRate);
    }
    // Wrapping the phases to 0..1 keeps them small and precise over long runs.
    hornPhase -= std::floor (hornPhase);
    drumPhase -= std::floor (drumPhase);
}
