/*
 * Shapes up to two channels with a low shelf followed by a high shelf, using one filter per band
 * and channel. Each filter's coefficients are designed afresh from the gains given to every
 * process call. designShelf computes the five normalised coefficients, and applyBand writes them
 * straight into the filter's existing coefficient set before running it in place.
 */
#include "engine/effects/ShelfEqualiser.h"

#include <cmath>

namespace
{
    constexpr float flatThresholdDb = 0.1f;
    // Twice the shelf's Q, so Q ≈ 0.707.
    constexpr double twoTimesQ = 1.414;
}

// Each coefficient set starts as a pass-through, with b0 = a0 = 1 and the rest 0, so a filter is
// neutral before its band first runs.
ShelfEqualiser::ShelfEqualiser()
{
    // Each filter owns its coefficient set from the start; the set is only ever rewritten in place.
    for (auto* band : { low, high })
        for (int channel = 0; channel < 2; ++channel)
            band[channel].coefficients = new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
    reset();
}

void ShelfEqualiser::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // Only the rate is stored; the coefficients follow it on the next process call.
    reset();
}

void ShelfEqualiser::reset()
{
    for (auto* band : { low, high })
        for (int channel = 0; channel < 2; ++channel)
            band[channel].reset();
}

void ShelfEqualiser::designShelf (Shelf shelf, double gainDb, double cornerHz, double sampleRate, float* out) noexcept
{
    // At gainDb 0, A is 1, the (a − 1) terms vanish and numerator and denominator match term by
    // term, so the filter passes the signal unchanged.
    const auto a = std::pow (10.0, gainDb / 20.0);
    const auto w = juce::MathConstants<double>::twoPi * cornerHz / sampleRate;
    const auto cosW = std::cos (w);
    const auto twoSqrtAAlpha = 2.0 * std::sqrt (a) * std::sin (w) / twoTimesQ;
    // sign mirrors the same formulas between the low and the high shelf.
    const auto sign = shelf == Shelf::Low ? 1.0 : -1.0;

    const auto b0 = a * ((a + 1) - sign * (a - 1) * cosW + twoSqrtAAlpha);
    const auto b1 = sign * 2.0 * a * ((a - 1) - sign * (a + 1) * cosW);
    const auto b2 = a * ((a + 1) - sign * (a - 1) * cosW - twoSqrtAAlpha);
    const auto a0 = (a + 1) + sign * (a - 1) * cosW + twoSqrtAAlpha;
    const auto a1 = -sign * 2.0 * ((a - 1) + sign * (a + 1) * cosW);
    const auto a2 = (a + 1) + sign * (a - 1) * cosW - twoSqrtAAlpha;

    out[0] = (float) (b0 / a0);
    out[1] = (float) (b1 / a0);
    out[2] = (float) (b2 / a0);
    out[3] = (float) (a1 / a0);
    out[4] = (float) (a2 / a0);
}

void ShelfEqualiser::applyBand (Filter (&band)[2], Shelf shelf, float gainDb, double cornerHz,
                                float* const* channels, int numChannels, int numSamples)
{
    // A skipped band's filter is not run, so it keeps the state it had after its last processed
    // block.
    if (std::abs (gainDb) <= flatThresholdDb)
        return;

    for (int channel = 0; channel < juce::jmin (numChannels, 2); ++channel)
    {
        auto& filter = band[channel];
        designShelf (shelf, gainDb, cornerHz, sampleRate, filter.coefficients->getRawCoefficients());
        juce::dsp::AudioBlock<float> block (channels + channel, 1, (size_t) numSamples);
        filter.process (juce::dsp::ProcessContextReplacing<float> (block));
    }
}

void ShelfEqualiser::process (float* const* channels, int numChannels, int numSamples, float lowGainDb,
                              float highGainDb)
{
    applyBand (low, Shelf::Low, lowGainDb, lowShelfHz, channels, numChannels, numSamples);
    applyBand (high, Shelf::High, highGainDb, highShelfHz, channels, numChannels, numSamples);
}
