/*
 * Tests LeslieRotor's buffer sizing per sample rate, the lagged ramps of horn and drum speed
 * between modes, the swirl rate of a treble tone and the untouched pass in the default mode. The
 * run helper drives the rotor in 512-sample blocks, with silence or a sine, so mode changes can be
 * timed in seconds.
 */
#include "engine/effects/LeslieRotor.h"
#include "support/Signals.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

using testing_support::amplitudeAt;

namespace
{
    constexpr double sampleRate = 44100.0;

    // Both channels get the same input, either silence or a 0.3-amplitude sine. The phase uses the
    // absolute index start + t, so the tone stays continuous across blocks. If leftOut is given,
    // the processed left samples are appended to it.
    void run (LeslieRotor& leslie, double seconds, std::vector<float>* leftOut = nullptr, float toneHz = 0.0f)
    {
        const auto total = (int) (seconds * sampleRate);
        std::vector<float> left (512), right (512);
        for (int start = 0; start < total; start += 512)
        {
            // The last block is shorter. For example, 10 s is 441000 samples: 861 full blocks
            // (440832 samples) and then 168.
            const auto n = std::min (512, total - start);
            for (int t = 0; t < n; ++t)
                left[(size_t) t] = right[(size_t) t]
                    = toneHz > 0.0f ? 0.3f * std::sin (juce::MathConstants<float>::twoPi * toneHz * (float) ((start + t) / sampleRate)) : 0.0f;
            leslie.process (left.data(), right.data(), n);
            if (leftOut != nullptr)
                leftOut->insert (leftOut->end(), left.begin(), left.begin() + n);
        }
    }
}

TEST (LeslieRotorTest, BuffersHoldThirtyMillisecondsRoundedUpToAPowerOfTwo)
{
    struct Case { double rate; int size; };
    // Thirty milliseconds is 1323 samples at 44.1 kHz and 1440 at 48 kHz, and both round up to
    // 2048. At 96 kHz it is 2880, which rounds up to 4096, and at 192 kHz it is 5760, which rounds
    // up to 8192.
    for (const auto& c : { Case { 44100.0, 2048 }, Case { 48000.0, 2048 }, Case { 96000.0, 4096 }, Case { 192000.0, 8192 } })
    {
        LeslieRotor leslie;
        leslie.prepare (c.rate);
        EXPECT_EQ (leslie.getBufferSize(), c.size) << c.rate;
    }
}

// Horn and drum follow a mode change with their own inertia: 63 % of the way after 0.7 s and 2.6 s.
TEST (LeslieRotorTest, RotorsRampBetweenSlowAndFastWithTheirLags)
{
    const auto e = std::exp (-1.0);
    struct Case { LeslieMode from, to; double seconds; double horn, drum; };
    // Each speed follows target − (target − start)·exp(−t/τ), with τ = 0.7 s for the horn and 2.6
    // s for the drum. The horn moves between 0.8 and 6.6 (a gap of 5.8), the drum between 0.65 and
    // 5.7 (a gap of 5.05). Going from Slow to Off leaves both speeds at their slow values.
    const Case cases[] {
        { LeslieMode::Slow, LeslieMode::Fast, 0.7, 6.6 - 5.8 * e, 5.7 - 5.05 * std::exp (-0.7 / 2.6) },
        { LeslieMode::Slow, LeslieMode::Fast, 2.6, 6.6 - 5.8 * std::exp (-2.6 / 0.7), 5.7 - 5.05 * e },
        { LeslieMode::Fast, LeslieMode::Slow, 0.7, 0.8 + 5.8 * e, 0.65 + 5.05 * std::exp (-0.7 / 2.6) },
        { LeslieMode::Fast, LeslieMode::Slow, 2.6, 0.8 + 5.8 * std::exp (-2.6 / 0.7), 0.65 + 5.05 * e },
        { LeslieMode::Slow, LeslieMode::Off, 2.6, 0.8, 0.65 },
    };
    for (const auto& c : cases)
    {
        LeslieRotor leslie;
        leslie.prepare (sampleRate);
        leslie.setMode (c.from);
        // Forty seconds is over fifteen drum time constants, so each rotor starts the step at its
        // steady speed.
        run (leslie, 40.0);
        leslie.setMode (c.to);
        run (leslie, c.seconds);
        EXPECT_NEAR (leslie.getHornSpeed(), c.horn, 0.01) << (int) c.from << "->" << (int) c.to << " " << c.seconds;
        EXPECT_NEAR (leslie.getDrumSpeed(), c.drum, 0.01) << (int) c.from << "->" << (int) c.to << " " << c.seconds;
    }
}

// A treble tone goes through the horn, whose swirl makes its level rise and fall once per turn.
TEST (LeslieRotorTest, TrebleSwirlsAtTheHornSpeed)
{
    for (const auto mode : { LeslieMode::Slow, LeslieMode::Fast })
    {
        LeslieRotor leslie;
        leslie.prepare (sampleRate);
        leslie.setMode (mode);
        run (leslie, 30.0);

        std::vector<float> left;
        run (leslie, 10.0, &left, 3000.0f);

        // Level per 5 ms; the strongest rate of its rise and fall between 0.3 and 10 Hz is the swirl.
        constexpr int window = 220;
        std::vector<float> level;
        for (size_t start = 0; start + window <= left.size(); start += window)
        {
            double sum = 0.0;
            for (size_t t = start; t < start + window; ++t)
                sum += left[t] * left[t];
            level.push_back ((float) std::sqrt (sum / window));
        }
        const auto levelRate = sampleRate / window;
        double swirlHz = 0.0, strongest = 0.0;
        // The frequency is scanned in 0.02 Hz steps, keeping the one whose amplitude in the level
        // series is largest.
        for (double hz = 0.3; hz <= 10.0; hz += 0.02)
            if (const auto a = amplitudeAt (level.data(), (int) level.size(), hz, levelRate); a > strongest)
            {
                strongest = a;
                swirlHz = hz;
            }

        // The peak must match the rotor's public horn-speed constants to within 0.1 Hz.
        const auto expected = mode == LeslieMode::Fast ? LeslieRotor::fastHornSpeed : LeslieRotor::slowHornSpeed;
        EXPECT_NEAR (swirlHz, expected, 0.1) << (int) mode;
    }
}

TEST (LeslieRotorTest, OffLeavesTheSignalAlone)
{
    // No setMode call is made, so this checks that the default mode leaves both channels bit for
    // bit.
    LeslieRotor leslie;
    leslie.prepare (sampleRate);
    std::vector<float> left (256, 0.25f), right (256, -0.5f);
    leslie.process (left.data(), right.data(), 256);
    EXPECT_EQ (left, std::vector<float> (256, 0.25f));
    EXPECT_EQ (right, std::vector<float> (256, -0.5f));
}
