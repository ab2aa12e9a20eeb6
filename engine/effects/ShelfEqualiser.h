#pragma once

#include <juce_dsp/juce_dsp.h>

// The master EQ: a low shelf at 300 Hz and a high shelf at 3 kHz per channel. Coefficients are
// rewritten in place every block, so changing the gains never allocates on the audio thread.
class ShelfEqualiser
{
public:
    enum class Shelf { Low, High };

    static constexpr double lowShelfHz = 300.0;
    static constexpr double highShelfHz = 3000.0;

    ShelfEqualiser();

    void prepare (double sampleRate);
    void reset();

    // Gains in dB; a band within 0.1 dB of flat is skipped. Only the first two channels are shaped.
    void process (float* const* channels, int numChannels, int numSamples, float lowGainDb, float highGainDb);

    // Normalised biquad coefficients b0, b1, b2, a1, a2. The shelf's A is 10^(gain / 20), so the
    // shelf moves twice the decibels it is given: the tone controls were voiced with that range.
    static void designShelf (Shelf shelf, double gainDb, double cornerHz, double sampleRate, float* out) noexcept;

private:
    using Filter = juce::dsp::IIR::Filter<float>;

    void applyBand (Filter (&band)[2], Shelf shelf, float gainDb, double cornerHz, float* const* channels,
                    int numChannels, int numSamples);

    double sampleRate = 44100.0;
    Filter low[2], high[2];
};
