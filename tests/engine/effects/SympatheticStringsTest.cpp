#include "engine/effects/SympatheticStrings.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

namespace
{
    constexpr double sampleRate = 44100.0;

    // The level that a half-second tone leaves ringing from 0.3 s to 0.8 s after it stops, when
    // the soundboard's short ring has died and the strings' long one remains.
    double ringingAfter (double toneHz)
    {
        SympatheticStrings strings;
        strings.prepare (sampleRate);
        strings.setAmount (1.0f);
        const auto half = (int) (sampleRate / 2), skip = (int) (0.3 * sampleRate);
        std::vector<float> left ((size_t) (2 * half + skip), 0.0f);
        for (int t = 0; t < half; ++t)
            left[(size_t) t] = 0.2f * (float) std::sin (juce::MathConstants<double>::twoPi * toneHz * t / sampleRate);
        strings.process (left.data(), nullptr, (int) left.size());

        double sum = 0.0;
        for (auto t = (size_t) (half + skip); t < left.size(); ++t)
            sum += left[t] * left[t];
        return std::sqrt (sum / half);
    }
}

TEST (SympatheticStringsTest, StringsAreTunedFromC2AndCappedToTheirBuffer)
{
    struct Case { double rate; int index; int length; };
    for (const auto& c : { Case { 44100.0, 0, 674 }, Case { 44100.0, 23, 179 }, Case { 96000.0, 0, 1468 },
                           Case { 192000.0, 0, 2399 }, Case { 192000.0, 23, 778 } })
    {
        SympatheticStrings strings;
        strings.prepare (c.rate);
        EXPECT_EQ (strings.getStringLength (c.index), c.length) << c.rate << " string " << c.index;
    }
    SympatheticStrings strings;
    strings.prepare (192000.0);
    EXPECT_EQ (strings.getBoardLineLength (3), 4095);
}

// Each string rings on at its own pitch: a tone there leaves far more ringing than one a quarter-tone
// away, between two strings. A string's loop is its length plus the damping filter's delay (about
// 0.92 samples).
TEST (SympatheticStringsTest, TonesOnAStringsPitchRingOn)
{
    SympatheticStrings strings;
    strings.prepare (sampleRate);
    for (int k = 0; k < SympatheticStrings::numStrings; ++k)
    {
        const auto pitch = sampleRate / (strings.getStringLength (k) + 0.92);
        EXPECT_GT (ringingAfter (pitch), 1.4 * ringingAfter (pitch * std::pow (2.0, 0.5 / 12.0))) << "string " << k;
    }
}

// The string and board loops are clamped, so a wildly loud input cannot blow them up.
TEST (SympatheticStringsTest, LoudInputStaysBounded)
{
    SympatheticStrings strings;
    strings.prepare (sampleRate);
    strings.setAmount (1.0f);
    juce::Random random (3);
    std::vector<float> left (44100), right (44100);
    for (size_t t = 0; t < left.size(); ++t)
    {
        left[t] = 1000.0f * (2.0f * random.nextFloat() - 1.0f);
        right[t] = -left[t];
    }
    const auto in = left;
    strings.process (left.data(), right.data(), (int) left.size());
    double largestAdded = 0.0;
    for (size_t t = 0; t < left.size(); ++t)
        largestAdded = std::max (largestAdded, (double) std::abs (left[t] - in[t]));
    EXPECT_LE (largestAdded, 24 * 3 * 0.4 / 6 + 2 * 3 * 0.18 + 1.0e-3);
}

// A fixed stereo burst, fed in blocks of uneven lengths, gives the output recorded from the plain
// sample-by-sample form of the strings and board; reordering their work must not change it.
TEST (SympatheticStringsTest, FixedBurstRendersAsRecorded)
{
    SympatheticStrings strings;
    strings.prepare (sampleRate);
    strings.setAmount (0.8f);
    juce::Random random (11);
    std::vector<float> left (12000, 0.0f), right (12000, 0.0f);
    for (size_t t = 0; t < 3000; ++t)
    {
        left[t] = 0.4f * (2.0f * random.nextFloat() - 1.0f);
        right[t] = 0.5f * left[t] + 0.2f * (2.0f * random.nextFloat() - 1.0f);
    }
    const int blockLengths[] { 512, 37, 1000, 3, 700 };
    for (size_t start = 0, block = 0; start < left.size(); ++block)
    {
        const auto length = std::min ((size_t) blockLengths[block % std::size (blockLengths)], left.size() - start);
        strings.process (left.data() + start, right.data() + start, (int) length);
        start += length;
    }

    struct Recorded { size_t index; float left, right; };
    const Recorded recorded[] {
        { 5, 0.265033454f, 0.305209309f },        { 700, -0.268966049f, -0.240744412f },
        { 1513, -0.391262621f, -0.249417156f },   { 2999, -0.175314844f, -0.31649971f },
        { 3001, -0.13022761f, -0.110361964f },    { 3600, -0.0712991804f, -0.0597076379f },
        { 4400, -0.0150100747f, -0.00929157343f }, { 5555, -0.00677110907f, -0.00866444316f },
        { 7000, -0.00224236329f, -0.00746196182f }, { 9001, -0.0170787759f, -0.0166623704f },
        { 11999, 0.00643772539f, 0.00557083497f },
    };
    for (const auto& r : recorded)
    {
        EXPECT_NEAR (left[r.index], r.left, 1.0e-6f) << r.index;
        EXPECT_NEAR (right[r.index], r.right, 1.0e-6f) << r.index;
    }
}
