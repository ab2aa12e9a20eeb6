/*
 * Generates four per-note noise layers sample by sample from the voice's random generator. start()
 * and startRelease() reset the layer state and draw each note's random levels and ring
 * frequencies. prepareBlock() derives the filter and decay coefficients from the block's settings
 * and sample rate, and next() sums whichever layers can still be heard. The attack, click and
 * release layers shrink geometrically every sample. The fret layer instead follows the shaped
 * envelope level and a phase driven by fretFrequency. The coefficients start at zero, so
 * prepareBlock() has to run before next() produces anything useful.
 */
#include "engine/synth/VoiceNoises.h"
#include "engine/synth/OscillatorMath.h"
#include "engine/synth/SynthVoiceSettings.h"
#include "engine/synth/VoiceRandom.h"

#include <cmath>

namespace
{
    constexpr double twoPi = 6.283185307179586;

    // Gives the one-pole coefficient 1 - e^(-2π f / fs), the share of the gap to the input closed
    // per sample. For 1500 Hz at 48 kHz it is about 0.178.
    float onePoleCoefficient (double hz, double sampleRate) { return (float) (1.0 - std::exp (-twoPi * hz / sampleRate)); }
    // Gives the per-sample factor that shrinks a level by e over the given time. For 0.06 s at 48
    // kHz that is 2880 samples, giving about 0.99965.
    float decayFactor (double seconds, double sampleRate) { return (float) std::exp (-1.0 / (seconds * sampleRate)); }

    // sin of a phase held in radians.
    float sinRadians (float radians) noexcept { return oscillator_math::sin2Pi (radians / oscillator_math::twoPi); }

    // A single subtraction keeps the phase in [0, 2π) only while the increment stays below 2π. The
    // ring frequencies drawn in start() peak at 6200 Hz, which stays well inside that limit.
    void advanceRadians (float& phase, float increment) noexcept
    {
        phase += increment;
        if (phase >= oscillator_math::twoPi)
            phase -= oscillator_math::twoPi;
    }
}

void VoiceNoises::start (float velocity, double sampleRate, juce::Random& random) noexcept
{
    // Filter memories and ring phases restart at zero, so the new attack starts from silence
    // rather than from the previous note's filter state.
    lp1 = lp2 = ringPhase = 0.0f;
    attackAmplitude = 1.0f;
    // With a counter of 0, the first attackNoise() call draws a fresh amplitude straight away,
    // because --attackCounter gives -1.
    attackCounter = 0;
    lp3 = 0.0f;
    // The click level depends on velocity alone: 0.6 at velocity 0 and 1.0 at velocity 1.
    clickLevel = 0.6f + 0.4f * velocity;
    lp4 = lp5 = fretRingPhase = 0.0f;
    fretAmplitude = 1.0f;
    fretCounter = 0;

    // The draws happen in a fixed order: attack level, ring frequency, fret phase, then fret ring
    // frequency. Reordering them changes every note produced from a given seed. The attack level
    // ranges over (0.85 to 1.15) × (0.45 to 1.0).
    attackLevel = (0.85f + 0.3f * randomUnit (random)) * (0.45f + 0.55f * velocity);
    // The ring frequency is drawn between 2200 and 6200 Hz and stored as radians per sample.
    ringIncrement = (float) (twoPi * (2200.0 + 4000.0 * randomUnit (random)) / sampleRate);
    fretPhase = 0.18f + 0.06f * randomUnit (random);
    fretRingIncrement = (float) (twoPi * (700.0 + 1800.0 * randomUnit (random)) / sampleRate);
}

void VoiceNoises::startRelease (juce::Random& random) noexcept
{
    // The release level lies between 0.425 and 0.575. start() does not touch releaseLevel.
    releaseLevel = (0.85f + 0.3f * randomUnit (random)) * 0.5f;
    lp6 = lp7 = 0.0f;
}

void VoiceNoises::prepareBlock (const SynthVoiceSettings& settings, double sampleRate) noexcept
{
    // The tone setting is clamped to [0, 1]. It sweeps the first filter corner from 1500 to 4500
    // Hz and the second from 4500 to 10000 Hz.
    const auto tone = juce::jlimit (0.0, 1.0, (double) settings.attackNoiseTone);
    toneC1 = onePoleCoefficient (1500.0 + 3000.0 * tone, sampleRate);
    toneC2 = onePoleCoefficient (4500.0 + 5500.0 * tone, sampleRate);
    // The decay time is floored at 1 ms, so decayFactor never divides by zero or by a negative
    // time.
    attackDecay = decayFactor (std::max ((double) settings.attackNoiseDecay, 0.001), sampleRate);
    clickDecay = decayFactor (0.0018, sampleRate);
    clickHighpass = onePoleCoefficient (2500.0, sampleRate);
    releaseDecay = decayFactor (0.06, sampleRate);
    fretLow = onePoleCoefficient (700.0, sampleRate);
    fretHigh = onePoleCoefficient (5000.0, sampleRate);
}

float VoiceNoises::attackNoise (const SynthVoiceSettings& settings, float gain, juce::Random& random) noexcept
{
    // The attack amplitude is held for a random run of 9 to 38 samples and then redrawn between
    // 0.7 and 1.0. This gives the noise its crackling grain.
    if (--attackCounter < 1)
    {
        attackAmplitude = 0.7f + 0.3f * randomUnit (random);
        attackCounter = 9 + (int) (30.0f * randomUnit (random));
    }
    const auto n = randomBipolar (random) * attackAmplitude;
    // lp1 low-passes the noise. Subtracting it before lp2 leaves a band between the corners of
    // toneC1 and toneC2.
    lp1 += (n - lp1) * toneC1;
    lp2 += ((n - lp1) - lp2) * toneC2;
    const auto ring = sinRadians (ringPhase) * lp2;
    advanceRadians (ringPhase, ringIncrement);
    // tanh softly limits the ring-modulated band added to the plain band. attackLevel then shrinks
    // by attackDecay each sample until next() stops calling once it falls below 0.0001.
    const auto out = std::tanh ((0.2f * ring + lp2) * 2.0f) * attackLevel * settings.attackNoise * 0.5f * gain;
    attackLevel *= attackDecay;
    return out;
}

float VoiceNoises::clickNoise (const SynthVoiceSettings& settings, float gain, juce::Random& random) noexcept
{
    const auto n = randomBipolar (random);
    // n - lp3 keeps the part of the noise above roughly 2500 Hz. clickDecay shrinks the click by e
    // every 1.8 ms.
    lp3 += (n - lp3) * clickHighpass;
    const auto tone = juce::jlimit (0.0f, 1.0f, settings.attackNoiseTone);
    const auto out = std::tanh ((n - lp3) * 5.0f) * clickLevel * (0.35f + 0.65f * tone) * settings.attackNoise * 0.6f * gain;
    clickLevel *= clickDecay;
    return out;
}

float VoiceNoises::fretNoise (const SynthVoiceSettings& settings, float gain, float shaped, float fretFrequency,
                              double sampleRate, juce::Random& random) noexcept
{
    // The fret phase runs at fretFrequency, and three harmonics of it make a periodic curve. Only
    // the part of its magnitude above 0.7 survives, squared and scaled by 6, so the noise arrives
    // in short bursts around the curve's peaks.
    fretPhase = oscillator_math::wrapUnit (fretPhase + (float) (fretFrequency / sampleRate));
    using oscillator_math::sin2Pi;
    auto e = std::max (std::abs (0.5f * sin2Pi (2.0f * fretPhase) + sin2Pi (fretPhase) + 0.33f * sin2Pi (3.0f * fretPhase)) - 0.7f,
                       0.0f);
    e = 6.0f * e * e;
    // Between bursts the layer returns before any draw, so silent stretches consume no random
    // numbers.
    if (e <= 0.0001f)
        return 0.0f;

    if (--fretCounter < 1)
    {
        fretAmplitude = 0.3f + 0.7f * randomUnit (random);
        // Each fret grain lasts 3 to 14 samples with an amplitude between 0.3 and 1.0.
        fretCounter = 3 + (int) (12.0f * randomUnit (random));
    }
    const auto n = randomBipolar (random) * fretAmplitude;
    lp4 += (n - lp4) * fretLow;
    lp5 += ((n - lp4) - lp5) * fretHigh;
    const auto ring = sinRadians (fretRingPhase) * lp5;
    advanceRadians (fretRingPhase, fretRingIncrement);
    return std::tanh ((0.5f * ring + 0.7f * lp5) * 3.0f) * e * shaped * settings.fretNoise * 0.8f * gain;
}

float VoiceNoises::releaseNoise (const SynthVoiceSettings& settings, float gain, juce::Random& random) noexcept
{
    const auto n = randomBipolar (random);
    // The release noise reuses the attack's tone coefficients but keeps its own memories in lp6
    // and lp7. The attack tone setting therefore colours the release noise as well.
    lp6 += (n - lp6) * toneC1;
    lp7 += ((n - lp6) - lp7) * toneC2;
    const auto out = lp7 * releaseLevel * settings.releaseNoise * 1.6f * gain;
    releaseLevel *= releaseDecay;
    return out;
}

float VoiceNoises::next (const SynthVoiceSettings& settings, float gain, float shaped, float fretFrequency,
                         double sampleRate, juce::Random& random) noexcept
{
    // A layer is computed only while it can be heard. A quiet layer draws no random numbers, so
    // the voice's random sequence depends on which layers are active.
    float sum = 0.0f;
    if (settings.attackNoise > 0.0f && attackLevel > 0.0001f)
        sum += attackNoise (settings, gain, random);
    if (settings.attackNoise > 0.0f && clickLevel > 0.0001f)
        sum += clickNoise (settings, gain, random);
    if (settings.fretNoise > 0.0f && shaped > 0.02f)
        sum += fretNoise (settings, gain, shaped, fretFrequency, sampleRate, random);
    if (releaseLevel > 0.0001f && settings.releaseNoise > 0.0f)
        sum += releaseNoise (settings, gain, random);
    return sum;
}

bool VoiceNoises::canSound (const SynthVoiceSettings& settings) const noexcept
{
    // Fret noise counts as able to sound whenever its setting is positive, because its level comes
    // from the envelope passed to next() rather than from a stored, falling level.
    return (settings.attackNoise > 0.0f && (attackLevel > 0.0001f || clickLevel > 0.0001f)) || settings.fretNoise > 0.0f
        || (releaseLevel > 0.0001f && settings.releaseNoise > 0.0f);
}
