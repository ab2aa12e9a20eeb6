#include "engine/effects/ShimmerReverb.h"

#include "engine/effects/ExpTanh.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace
{
    constexpr std::array<float, ShimmerReverb::numLines> lineTimesMs { 18.1f, 22.7f, 26.9f, 30.7f,
                                                                        36.1f, 40.7f, 44.3f, 49.5f };
    constexpr std::array<double, ShimmerReverb::numDiffusers> diffuserTimesSeconds { 0.00477, 0.00661, 0.0101,
                                                                                      0.0137 };
    // Line lengths scale from this share of their times at size 0 up by 0.55 at size 1.
    constexpr float smallestLineScale = 0.75f;
    constexpr float diffuserCoefficient = 0.7f;
    constexpr float modulationHz = 0.7f;
    constexpr float modulationDepthSamples = 6.0f;
    constexpr double maxPreDelaySeconds = 0.12;
    constexpr double grainSeconds = 0.045;
    constexpr float shimmerSmoothing = 0.4f;
    constexpr float shimmerThreshold = 0.0001f;
    // The octave feed re-enters a network that already holds its input for about 1 / (1 - g)
    // passes (g the mean line gain). Fed at full strength, it rings for ever at every size above
    // the smallest; scaled by twice the per-pass loss the loop stays at about half of what would
    // sustain it, so the shimmer lengthens the tail but the tail still dies.
    constexpr float shimmerFeedPerLoss = 2.0f;
    const float invSqrt8 = 1.0f / std::sqrt (8.0f);

    // Buffers hold more than the longest read so that a power-of-two mask can wrap every index.
    int powerOfTwoAbove (int samples) { return juce::nextPowerOfTwo (samples + 1); }

    // position may lie up to one buffer length below 0; shifting it up by that length keeps the
    // truncation to int a floor without a library call.
    float readInterpolated (const std::vector<float>& buffer, int mask, float position) noexcept
    {
        position += (float) (mask + 1);
        const auto whole = (int) position;
        const auto fraction = position - (float) whole;
        const auto a = buffer[(size_t) (whole & mask)];
        const auto b = buffer[(size_t) ((whole + 1) & mask)];
        return a + fraction * (b - a);
    }
}

void hadamard8 (float* values) noexcept
{
    float* rows[8];
    for (int i = 0; i < 8; ++i)
        rows[i] = values + i;
    hadamard8 (rows, 1);
}

void hadamard8 (float* const* rows, int count) noexcept
{
    for (int span = 1; span < 8; span *= 2)
        for (int start = 0; start < 8; start += 2 * span)
            for (int i = start; i < start + span; ++i)
            {
                auto* const first = rows[i];
                auto* const second = rows[i + span];
                for (int k = 0; k < count; ++k)
                {
                    const auto a = first[k], b = second[k];
                    first[k] = a + b;
                    second[k] = a - b;
                }
            }
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < count; ++k)
            rows[i][k] *= invSqrt8;
}

void ShimmerReverb::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    for (size_t i = 0; i < lines.size(); ++i)
    {
        const auto longest = (int) std::ceil (1.6 * lineTimesMs[i] * sampleRate / 1000.0) + 35;
        lines[i].buffer.assign ((size_t) powerOfTwoAbove (longest), 0.0f);
        lines[i].mask = (int) lines[i].buffer.size() - 1;
    }

    for (size_t i = 0; i < diffusers.size(); ++i)
    {
        auto& diffuser = diffusers[i];
        diffuser.length = (int) std::round (sampleRate * diffuserTimesSeconds[i]);
        if (diffuser.length < 2)
            diffuser.length = 1;
        diffuser.buffer.assign ((size_t) powerOfTwoAbove (diffuser.length + 3), 0.0f);
        diffuser.mask = (int) diffuser.buffer.size() - 1;
    }

    preDelayBuffer.assign ((size_t) powerOfTwoAbove ((int) std::ceil (maxPreDelaySeconds * sampleRate) + 3), 0.0f);
    preDelayMask = (int) preDelayBuffer.size() - 1;

    grainLength = (float) (grainSeconds * sampleRate);
    shimmerBuffer.assign ((size_t) powerOfTwoAbove ((int) (grainSeconds * sampleRate) + 7), 0.0f);
    shimmerMask = (int) shimmerBuffer.size() - 1;

    // The shortest line at the smallest size, less the modulation swing and the interpolation's
    // second sample: no read in a piece may reach a sample written in the same piece.
    const auto shortestDelay = (int) (smallestLineScale * lineTimesMs[0] * sampleRate / 1000.0);
    pieceLength = juce::jlimit (1, maxPieceLength, shortestDelay - (int) modulationDepthSamples - 2);

    reset();
    setSize (0.5f, 0.5f);
}

void ShimmerReverb::reset()
{
    for (size_t i = 0; i < lines.size(); ++i)
    {
        auto& line = lines[i];
        std::fill (line.buffer.begin(), line.buffer.end(), 0.0f);
        line.writePosition = 0;
        line.lowpass = 0.0f;
        line.modulationPhase = (double) i / (double) numLines;
    }
    for (auto& diffuser : diffusers)
    {
        std::fill (diffuser.buffer.begin(), diffuser.buffer.end(), 0.0f);
        diffuser.writePosition = 0;
    }
    std::fill (preDelayBuffer.begin(), preDelayBuffer.end(), 0.0f);
    preDelayWrite = 0;
    std::fill (shimmerBuffer.begin(), shimmerBuffer.end(), 0.0f);
    shimmerWrite = 0;
    grainPhase = 0.0f;
    shimmerLowpass = 0.0f;
    lastMidOutput = 0.0f;
}

void ShimmerReverb::setSize (float size, float damping)
{
    const auto s = juce::jlimit (0.0f, 1.0f, size);
    const auto scale = smallestLineScale + 0.55f * s;
    decayTimeSeconds = 0.4f + 7.0f * s * s;
    preDelaySamples = (int) (0.04 * s * sampleRate);
    dampingCoefficient = 0.18f + 0.7f * juce::jlimit (0.0f, 1.0f, damping);

    float gainSum = 0.0f;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        auto& line = lines[i];
        line.delay = (float) (scale * lineTimesMs[i] / 1000.0 * sampleRate);
        // 60 dB of loss per decay time, spread over the passes through this line.
        line.gain = (float) std::pow (10.0, -3.0 * juce::jmax (line.delay, 1.0f) / (decayTimeSeconds * sampleRate));
        gainSum += line.gain;
    }
    shimmerFeedScale = juce::jmin (1.0f, shimmerFeedPerLoss * (1.0f - gainSum / numLines));
}

float ShimmerReverb::diffuse (float x) noexcept
{
    for (auto& diffuser : diffusers)
    {
        auto* buffer = diffuser.buffer.data();
        const auto y = buffer[(diffuser.writePosition - diffuser.length) & diffuser.mask] - diffuserCoefficient * x;
        buffer[diffuser.writePosition] = diffuserCoefficient * y + x;
        diffuser.writePosition = (diffuser.writePosition + 1) & diffuser.mask;
        x = y;
    }
    return x;
}

float ShimmerReverb::pitchShiftTap (float x)
{
    shimmerBuffer[(size_t) shimmerWrite] = x;

    float out = 0.0f;
    for (auto phase : { grainPhase, grainPhase + 0.5f >= 1.0f ? grainPhase - 0.5f : grainPhase + 0.5f })
    {
        const auto readPosition = (float) shimmerWrite - (1.0f - phase) * grainLength;
        out += readInterpolated (shimmerBuffer, shimmerMask, readPosition) * (1.0f - std::abs (2.0f * phase - 1.0f));
    }

    shimmerWrite = (shimmerWrite + 1) & shimmerMask;
    grainPhase += 1.0f / grainLength;
    if (grainPhase >= 1.0f)
        grainPhase -= 1.0f;
    return out;
}

void ShimmerReverb::readLines (int numSamples, Modulation& modulation) noexcept
{
    for (int t = 0; t < numSamples; ++t)
    {
        for (size_t i = 0; i < lines.size(); ++i)
        {
            const auto& line = lines[i];
            const auto writePosition = (line.writePosition + t) & line.mask;
            const auto readPosition = (float) writePosition - (line.delay + modulationDepthSamples * modulation.sines[i]);
            taps[i][(size_t) t] = readInterpolated (line.buffer, line.mask, readPosition);
        }
        for (size_t i = 0; i < lines.size(); ++i)
        {
            const auto s = modulation.sines[i], c = modulation.cosines[i];
            modulation.sines[i] = s * modulation.stepCos + c * modulation.stepSin;
            modulation.cosines[i] = c * modulation.stepCos - s * modulation.stepSin;
        }
    }
}

// The octave-up copy of each sample's output joins the next sample's input.
void ShimmerReverb::feedShimmer (int numSamples)
{
    for (int t = 0; t < numSamples; ++t)
    {
        const auto previous = t == 0 ? lastMidOutput : mids[(size_t) t - 1];
        const auto shifted = pitchShiftTap (std::isfinite (previous) ? previous : 0.0f);
        shimmerLowpass += (shifted - shimmerLowpass) * shimmerSmoothing;
        feed[(size_t) t] += expTanh (shimmerLowpass) * shimmerAmount * shimmerFeedScale;
    }
}

// Mixes the taps through the matrix and runs the lines' damping filters, leaving each line's new
// samples in its row of taps, then copies the rows into the lines.
void ShimmerReverb::writeLines (int numSamples) noexcept
{
    float* rows[numLines];
    float lowpass[numLines], gain[numLines];
    for (size_t i = 0; i < lines.size(); ++i)
    {
        rows[i] = taps[i].data();
        lowpass[i] = lines[i].lowpass;
        gain[i] = lines[i].gain;
    }
    hadamard8 (rows, numSamples);

    for (int t = 0; t < numSamples; ++t)
    {
        const auto input = feed[(size_t) t];
        for (size_t i = 0; i < lines.size(); ++i)
        {
            lowpass[i] += (rows[i][t] * gain[i] + input - lowpass[i]) * dampingCoefficient;
            rows[i][t] = lowpass[i];
        }
    }

    for (size_t i = 0; i < lines.size(); ++i)
    {
        auto& line = lines[i];
        line.lowpass = lowpass[i];
        for (int t = 0; t < numSamples;)
        {
            const auto stretch = std::min (numSamples - t, line.mask + 1 - line.writePosition);
            std::copy (rows[i] + t, rows[i] + t + stretch, line.buffer.begin() + line.writePosition);
            t += stretch;
            line.writePosition = (line.writePosition + stretch) & line.mask;
        }
    }
}

void ShimmerReverb::processPiece (float* left, float* right, int numSamples, float mix, float width,
                                  Modulation& modulation) noexcept
{
    const auto dry = 1.0f - 0.5f * mix;
    const auto monoOutput = left == right;

    for (int t = 0; t < numSamples; ++t)
    {
        preDelayBuffer[(size_t) preDelayWrite] = 0.5f * (left[t] + right[t]);
        const auto delayed = preDelayBuffer[(size_t) ((preDelayWrite - preDelaySamples) & preDelayMask)];
        preDelayWrite = (preDelayWrite + 1) & preDelayMask;
        feed[(size_t) t] = diffuse (delayed);
    }

    readLines (numSamples, modulation);

    for (int t = 0; t < numSamples; ++t)
    {
        float r[numLines];
        for (size_t i = 0; i < lines.size(); ++i)
            r[i] = taps[i][(size_t) t];
        const auto a = (r[0] + r[1] - r[2] - r[3] + r[4] + r[5] - r[6] - r[7]) * invSqrt8;
        const auto b = (r[0] - r[1] + r[2] - r[3] + r[4] - r[5] + r[6] - r[7]) * invSqrt8;
        const auto mid = 0.5f * (a + b);
        const auto side = 0.5f * (b - a) * width;
        mids[(size_t) t] = mid;

        // A mono output hears the sum of both sides: the side cancels and the dry signal is added once.
        if (monoOutput)
        {
            left[t] = mid * mix + left[t] * dry;
        }
        else
        {
            left[t] = (mid + side) * mix + left[t] * dry;
            right[t] = (mid - side) * mix + right[t] * dry;
        }
    }

    if (shimmerAmount > shimmerThreshold)
        feedShimmer (numSamples);
    lastMidOutput = mids[(size_t) numSamples - 1];

    writeLines (numSamples);
}

void ShimmerReverb::process (float* left, float* right, int numSamples, float mix, float width)
{
    // The eight modulation sines advance together; rotating their phasors avoids eight sines per sample.
    const auto step = juce::MathConstants<double>::twoPi * modulationHz / sampleRate;
    Modulation modulation;
    modulation.stepSin = (float) std::sin (step);
    modulation.stepCos = (float) std::cos (step);
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const auto angle = juce::MathConstants<double>::twoPi * lines[i].modulationPhase;
        modulation.sines[i] = (float) std::sin (angle);
        modulation.cosines[i] = (float) std::cos (angle);
    }

    for (int start = 0; start < numSamples; start += pieceLength)
    {
        const auto length = std::min (pieceLength, numSamples - start);
        processPiece (left + start, right + start, length, mix, width, modulation);
    }

    for (auto& line : lines)
    {
        line.modulationPhase += numSamples * (double) modulationHz / sampleRate;
        line.modulationPhase -= std::floor (line.modulationPhase);
    }
}
