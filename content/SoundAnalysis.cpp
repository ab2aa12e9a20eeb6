/*
 * Measures a sound's envelope and spectrum: analyse mixes it to mono scaled to a peak of 1,
 * follows its level to time attack, decay and sustain, then reads one Hann-windowed FFT frame at
 * the envelope peak for centroid, fundamental, harmonic balance and flatness, which together
 * decide whether it is tonal.
 */
#include "content/SoundAnalysis.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace
{
    std::vector<float> normalisedMono (const juce::AudioBuffer<float>& audio)
    {
        const auto n = audio.getNumSamples();
        const auto channels = juce::jmax (1, audio.getNumChannels());
        std::vector<float> mono ((size_t) n, 0.0f);
        for (int c = 0; c < audio.getNumChannels(); ++c)
            for (int i = 0; i < n; ++i)
                mono[(size_t) i] += audio.getSample (c, i);

        // The tiny floor keeps all-silent audio from dividing by zero; it then stays all zeros.
        float peak = 1.0e-9f;
        for (auto& x : mono)
        {
            x /= (float) channels;
            // A damaged file may decode to NaN or infinity: treat such samples as silence.
            if (! std::isfinite (x))
                x = 0.0f;
            peak = juce::jmax (peak, std::abs (x));
        }
        for (auto& x : mono)
            x *= 1.0f / peak;
        return mono;
    }

    std::vector<float> envelopeOf (const std::vector<float>& mono, double sampleRate)
    {
        // Time constants of 2 ms rising and 25 ms falling: at 48 kHz the attack coefficient is
        // exp(-1/96), about 0.99.
        const auto attackCoefficient = std::exp (-1.0f / (float) (sampleRate * 0.002));
        const auto releaseCoefficient = std::exp (-1.0f / (float) (sampleRate * 0.025));
        std::vector<float> env (mono.size());
        float level = 0.0f;
        for (size_t i = 0; i < mono.size(); ++i)
        {
            const auto x = std::abs (mono[i]);
            level = (level - x) * (level < x ? attackCoefficient : releaseCoefficient) + x;
            env[i] = level;
        }
        return env;
    }

    std::vector<float> magnitudesAt (const std::vector<float>& mono, int start)
    {
        std::vector<float> buffer ((size_t) SoundAnalysis::fftSize * 2, 0.0f);
        const auto n = (int) mono.size();
        // Samples past the end stay zero, so a short sound is padded to a full frame.
        for (int m = 0; m < SoundAnalysis::fftSize && start + m < n; ++m)
        {
            const auto window = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * m / (SoundAnalysis::fftSize - 1));
            buffer[(size_t) m] = (float) window * mono[(size_t) (start + m)];
        }
        juce::dsp::FFT (SoundAnalysis::fftOrder).performRealOnlyForwardTransform (buffer.data(), false);

        std::vector<float> mag ((size_t) SoundAnalysis::numBins);
        for (int k = 0; k < SoundAnalysis::numBins; ++k)
            mag[(size_t) k] = std::hypot (buffer[(size_t) (2 * k)], buffer[(size_t) (2 * k + 1)]);
        return mag;
    }
}

SoundAnalysis SoundAnalysis::analyse (const juce::AudioBuffer<float>& audio, double sr)
{
    SoundAnalysis a;
    const auto mono = normalisedMono (audio);
    const auto n = (int) mono.size();
    if (n == 0)
        return a;

    const auto env = envelopeOf (mono, sr);
    float peakEnv = 1.0e-6f;
    for (int i = 0; i < n; ++i)
        if (env[(size_t) i] > peakEnv)
        {
            peakEnv = env[(size_t) i];
            a.peakIndex = i;
        }

    a.attack = juce::jlimit (0.001f, 2.0f, (float) (a.peakIndex / sr));
    const auto idx70 = juce::jmin ((int) (n * 0.7), n - 1);
    a.sustain = juce::jlimit (0.0f, 1.0f, env[(size_t) idx70] / peakEnv);
    // A last envelope value under 12% of the peak marks the sound as decaying, and its sustain is
    // then capped at 0.08.
    a.decays = peakEnv * 0.12f > env[(size_t) (n - 1)];
    if (a.decays)
        a.sustain = juce::jmin (a.sustain, 0.08f);
    // Half the time from the peak to the 70% point: peak at 0.1 s and 70% at 1.1 s give 0.5 s; a
    // later peak gives the 30 ms floor.
    a.decay = juce::jlimit (0.03f, 1.5f, (float) ((idx70 - a.peakIndex) / sr * 0.5));
    a.release = a.sustain < 0.25f ? 0.25f : 0.5f;

    // The frame starts at the peak unless it would run past the end, then at the last full frame,
    // or at 0 for audio shorter than fftSize.
    a.frameStart = juce::jmin (a.peakIndex, juce::jmax (0, n - fftSize));
    const auto mag = magnitudesAt (mono, a.frameStart);
    const auto binHz = sr / fftSize;
    const auto magAt = [&] (double f)
    {
        const auto i = juce::jlimit (1, numBins - 1, (int) std::round (f * fftSize / sr));
        return mag[(size_t) i];
    };

    double weighted = 0.0, magnitudeSum = 0.0;
    int fundamentalBin = 1;
    for (int k = 1; k < numBins; ++k)
    {
        const auto f = k * binHz;
        if (f >= 20.0 && f <= 18000.0)
        {
            weighted += mag[(size_t) k] * f;
            magnitudeSum += mag[(size_t) k];
        }
        // The strongest bin between 40 Hz and 1500 Hz is taken as the fundamental; if none beats
        // fundamentalPeak's initial value it stays bin 1.
        if (f >= 40.0 && f <= 1500.0 && mag[(size_t) k] > a.fundamentalPeak)
        {
            a.fundamentalPeak = mag[(size_t) k];
            fundamentalBin = k;
        }
    }
    a.centroid = magnitudeSum > 0.0 ? (float) (weighted / magnitudeSum) : 2000.0f;
    a.fundamental = (float) (fundamentalBin * binHz);

    const auto a1 = juce::jmax (magAt (a.fundamental), 1.0e-6f);
    float oddSum = 0.0f, evenSum = 0.0f, highSum = 0.0f;
    for (int h = 2; h <= 16; ++h)
    {
        const auto m = magAt (h * (double) a.fundamental);
        (h % 2 == 1 ? oddSum : evenSum) += m;
        highSum += h >= 6 ? m : 0.0f;
    }
    const auto total = juce::jmax (a1 + oddSum + evenSum, 1.0e-6f);
    // The share of harmonics 1 to 16 that lies outside the fundamental: a1 of 1 with the rest
    // summing 3 gives 0.75.
    a.harmonicShare = (total - a1) / total;
    a.evenOddRatio = evenSum / juce::jmax (oddSum, 1.0e-6f);
    a.highShare = highSum / total;

    double logSum = 0.0, linearSum = 0.0;
    int flatBins = 0;
    for (int k = 1; k < numBins; ++k)
    {
        const auto f = k * binHz;
        if (f < 200.0 || f > 8000.0)
            continue;
        const auto m = (double) mag[(size_t) k] + 1.0e-9;
        logSum += std::log (m);
        linearSum += m;
        ++flatBins;
    }
    // Geometric over arithmetic mean of magnitudes from 200 Hz to 8 kHz: near 1 for a noise-like
    // spectrum, near 0 for one of sharp peaks.
    a.flatness = flatBins > 0 ? (float) (std::exp (logSum / flatBins) / (linearSum / flatBins)) : 0.0f;

    for (int h = 1; h <= maxHarmonics && h * (double) a.fundamental <= 0.45 * sr; ++h)
        a.harmonics.push_back (magAt (h * (double) a.fundamental));

    a.tonal = a.fundamental > 35.0f && a.fundamentalPeak > 1.0e-4f && a.flatness < 0.55f && a.harmonics.size() >= 4;
    return a;
}
