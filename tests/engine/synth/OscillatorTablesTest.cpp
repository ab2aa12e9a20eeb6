/*
 * Checks the precomputed oscillator tables and helper maths against their spectra and numeric
 * rules. Most table checks rest on harmonicOf, which measures one harmonic's amplitude directly
 * from a single stored cycle. The morph wavetable tests cover each frame's harmonic law, the level
 * chosen for a pitch, and how positions are clamped and interpolated. The terrain table must peak
 * at exactly one, and the fast sine and phase wrap are checked against the standard library. The
 * harmonic bank tests cover readiness, normalisation, silence and a concurrent reader that must
 * only ever see whole tables.
 */
#include "engine/synth/HarmonicWavetableBank.h"
#include "engine/synth/MorphWavetable.h"
#include "engine/synth/OscillatorMath.h"
#include "engine/synth/TerrainTable.h"
#include "support/SpectrumProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
    // Amplitude of harmonic k in one table cycle (an exact DFT bin, no window needed).
    double harmonicOf (const float* table, int size, int k)
    {
        // Correlates the cycle with a cosine and a sine of k periods. For a stored A·sin at
        // harmonic k, re sums to 0 and im to A·size/2, so 2·|.|/size gives back A. For example,
        // size 2048 and A = 1 give im = 1024 and a result of 1. The bin is exact only because the
        // table holds exactly one period.
        double re = 0.0, im = 0.0;
        for (int i = 0; i < size; ++i)
        {
            const auto angle = 6.283185307179586 * k * i / size;
            re += table[i] * std::cos (angle);
            im += table[i] * std::sin (angle);
        }
        return 2.0 * std::sqrt (re * re + im * im) / size;
    }

    // One parameter row: which morph frame to read at level 0, and the harmonic law that frame
    // must follow.
    struct FrameCase
    {
        int frame;
        bool evenHarmonics;
        double exponent; // harmonic k at 1 / k^exponent relative to the fundamental; 0: fundamental only
    };

    class MorphFrameSpectrum : public ::testing::TestWithParam<FrameCase> {};
}

TEST_P (MorphFrameSpectrum, HoldsTheHarmonicsOfItsShape)
{
    const auto& c = GetParam();
    const auto* table = getMorphWavetable().table (c.frame, 0);
    const auto fundamental = harmonicOf (table, MorphWavetable::tableSize, 1);
    // The fundamental must clearly be present before the other harmonics are divided by it.
    ASSERT_GT (fundamental, 0.1);
    for (int k = 2; k <= 9; ++k)
    {
        // The expected ratio is zero for a fundamental-only frame, and for even k when even
        // harmonics are off; otherwise it is 1/k^exponent. For frame 5, k = 3 gives 1/9 ≈ 0.111
        // and k = 2 gives 0. For frame 10, k = 4 gives 0.25.
        const auto expected = c.exponent == 0.0 || (k % 2 == 0 && ! c.evenHarmonics) ? 0.0 : 1.0 / std::pow (k, c.exponent);
        EXPECT_NEAR (harmonicOf (table, MorphWavetable::tableSize, k) / fundamental, expected, 1.0e-3) << "harmonic " << k;
    }
}

INSTANTIATE_TEST_SUITE_P (Frames, MorphFrameSpectrum,
                          ::testing::Values (FrameCase { 0, false, 0.0 }, FrameCase { 5, false, 2.0 },
                                             FrameCase { 10, true, 1.0 }, FrameCase { 15, false, 1.0 }),
                          [] (const ::testing::TestParamInfo<FrameCase>& param) { return "Frame" + std::to_string (param.param.frame); });

TEST (MorphWavetable, FramesAreInvertedAndNormalised)
{
    // The inverse transform yields minus the sine series: frame 0 starts falling.
    const auto* table = getMorphWavetable().table (0, 0);
    // Index tableSize/4 is a quarter cycle, where an inverted sine reaches its extreme. The coarse
    // bound checks the sign, and the tight one checks that the peak is scaled to unit height.
    EXPECT_LT (table[MorphWavetable::tableSize / 4], -0.99f);
    EXPECT_NEAR (table[MorphWavetable::tableSize / 4], -1.0f, 1.0e-5f);
}

TEST (MorphWavetable, LevelChosenForAPitchKeepsEveryPartialBelowNyquist)
{
    const auto& morph = getMorphWavetable();
    for (double hz : { 27.5, 110.0, 440.0, 1000.0, 3000.0, 8000.0, 15000.0 })
    {
        // dt is the phase step per sample at an 88200 Hz rate; 440 Hz gives about 0.00499.
        const auto dt = (float) (hz / 88200.0);
        const auto level = MorphWavetable::levelFor (dt);
        const auto* table = morph.table (15, level);
        // Each level holds half the harmonics of the level below it, rounded down by the shift.
        const auto harmonics = MorphWavetable::maxHarmonics >> level;
        // The level holds exactly its harmonic count, and those all lie below half the rate.
        EXPECT_LT (harmonics * hz, 44100.0) << hz;
        if (harmonics < 1000)
        {
            // A harmonic above the level's count must be absent. The check only runs for counts
            // under 1000.
            EXPECT_LT (harmonicOf (table, MorphWavetable::tableSize, harmonics + 2), 1.0e-5) << hz;
        }
        // It is the richest level that does so.
        if (level > 0)
        {
            // The next richer level holds maxHarmonics >> (level - 1), which is 2·harmonics or
            // 2·harmonics + 1. At most that many harmonics must already reach half the rate, or
            // the richer level would have fitted. The 0.999 absorbs float rounding in dt.
            EXPECT_GE ((harmonics * 2 + 1) * hz, 44100.0 * 0.999) << hz;
        }
    }
}

TEST (MorphWavetable, PositionsOutsideTheRangeClampAndTheTopReadsTheLastFrame)
{
    const auto& morph = getMorphWavetable();
    const auto dt = 440.0f / 88200.0f;
    for (float phase : { 0.1f, 0.37f, 0.8f })
    {
        // Positions below 0 read like 0, and positions above 1 read like 1.
        EXPECT_FLOAT_EQ (morph.lookup (phase, dt, -0.5f), morph.lookup (phase, dt, 0.0f));
        EXPECT_FLOAT_EQ (morph.lookup (phase, dt, 1.7f), morph.lookup (phase, dt, 1.0f));
        const auto x = phase * MorphWavetable::tableSize;
        const auto* last = morph.table (15, MorphWavetable::levelFor (dt));
        const auto i = (int) x;
        // At position 1, lookup must be plain linear interpolation between neighbouring samples of
        // frame 15 at the level for dt. A phase of at most 0.8 keeps i + 1 inside the table.
        EXPECT_NEAR (morph.lookup (phase, dt, 1.0f), last[i] + (last[i + 1] - last[i]) * (x - (float) i), 1.0e-6f);
    }
}

TEST (TerrainTable, IsNormalisedToItsPeak)
{
    const auto& terrain = getTerrainTable();
    float peak = 0.0f;
    for (int r = 0; r < TerrainTable::size; ++r)
        for (int q = 0; q < TerrainTable::size; ++q)
            peak = std::max (peak, std::abs (terrain.at (r, q)));
    EXPECT_FLOAT_EQ (peak, 1.0f);
}

TEST (OscillatorMath, FastSineStaysBelowMinus100Decibels)
{
    double worst = 0.0;
    // Phases run from -4 to 4 in steps of 1e-4, covering eight cycles, including negative ones.
    for (int i = -40000; i <= 40000; ++i)
    {
        const auto phase = i / 10000.0f;
        worst = std::max (worst, std::abs ((double) oscillator_math::sin2Pi (phase) - std::sin (6.283185307179586 * phase)));
    }
    EXPECT_LT (testing_support::decibels (worst), -100.0);
}

TEST (OscillatorMath, WrapHandlesNegativePhases)
{
    // The wrap lands in [0, 1) from either side: -2.25 maps to 0.75 and 3.5 maps to 0.5.
    EXPECT_FLOAT_EQ (oscillator_math::wrapUnit (-0.25f), 0.75f);
    EXPECT_FLOAT_EQ (oscillator_math::wrapUnit (-2.25f), 0.75f);
    EXPECT_FLOAT_EQ (oscillator_math::wrapUnit (3.5f), 0.5f);
}

TEST (HarmonicWavetableBank, EmptyListLeavesItNotReady)
{
    HarmonicWavetableBank bank;
    EXPECT_FALSE (bank.isReady());
    const float one = 1.0f;
    // A single amplitude is enough to make the bank ready. Rebuilding from an empty list makes it
    // not ready again, and a Reader then yields null.
    bank.rebuild (&one, 1);
    EXPECT_TRUE (bank.isReady());
    bank.rebuild (nullptr, 0);
    EXPECT_FALSE (bank.isReady());
    const HarmonicWavetableBank::Reader reader (&bank);
    EXPECT_EQ (reader.get(), nullptr);
}

TEST (HarmonicWavetableBank, NormalisesToTheLargestAndDropsNegatives)
{
    HarmonicWavetableBank bank;
    const std::vector<float> amplitudes { 0.5f, -3.0f, 0.25f, 0.0f };
    // Amplitudes are divided by the largest positive entry, 0.5, so 0.5 becomes 1 and 0.25 becomes
    // 0.5. The -3 is clamped to 0 and does not serve as the largest, which would give 0.5/3.
    bank.rebuild (amplitudes.data(), (int) amplitudes.size());
    const HarmonicWavetableBank::Reader reader (&bank);
    ASSERT_NE (reader.get(), nullptr);
    EXPECT_FLOAT_EQ (reader.get()->amplitudes[0], 1.0f);
    EXPECT_FLOAT_EQ (reader.get()->amplitudes[1], 0.0f);
    EXPECT_FLOAT_EQ (reader.get()->amplitudes[2], 0.5f);

    // Table 1 (4 harmonics) holds harmonics 1 and 3 at 1 : 0.5; table 0 (2 harmonics) only the first.
    const auto* four = reader.get()->table (1);
    EXPECT_NEAR (harmonicOf (four, 2048, 3) / harmonicOf (four, 2048, 1), 0.5, 1.0e-4);
    EXPECT_NEAR (harmonicOf (reader.get()->table (0), 2048, 3), 0.0, 1.0e-6);
}

TEST (HarmonicWavetableBank, AllZeroAmplitudesGiveSilentTables)
{
    HarmonicWavetableBank bank;
    const std::vector<float> zeros (8, 0.0f);
    // An all-zero list has no positive maximum; every sample of every table must still come out
    // exactly 0.
    bank.rebuild (zeros.data(), (int) zeros.size());
    const HarmonicWavetableBank::Reader reader (&bank);
    ASSERT_NE (reader.get(), nullptr);
    for (int t = 0; t < HarmonicWavetableBank::numTables; ++t)
        for (int i = 0; i < HarmonicWavetableBank::tableSize; ++i)
            ASSERT_EQ (reader.get()->table (t)[i], 0.0f);
}

TEST (HarmonicWavetableBank, ReadersNeverSeeAHalfWrittenTable)
{
    // Two spectra whose tables differ everywhere; a reader holding the bank must always see one whole.
    HarmonicWavetableBank bank;
    // The first spectrum is only the fundamental and the second only harmonic 2. At sample 512 of
    // 2048 they read 1 and sin(π) = 0, which is how the reader tells which one it holds.
    const std::vector<float> first { 1.0f }, second { 0.0f, 1.0f };
    bank.rebuild (first.data(), 1);

    std::atomic<bool> stop { false };
    std::atomic<int> torn { 0 }, reads { 0 };
    std::thread reader ([&]
    {
        while (! stop.load())
        {
            const HarmonicWavetableBank::Reader held (&bank);
            if (held.get() == nullptr)
                continue;
            const auto* table = held.get()->table (7);
            const auto isFirst = std::abs (table[512] - 1.0f) < 1.0e-4f; // sin at a quarter cycle
            // Checks every 64th sample, 32 points per read, against the whole table of the
            // spectrum it identified.
            for (int i = 0; i < HarmonicWavetableBank::tableSize; i += 64)
            {
                const auto expected = isFirst ? std::sin (6.283185307179586 * i / 2048.0)
                                              : std::sin (2.0 * 6.283185307179586 * i / 2048.0);
                if (std::abs (table[i] - expected) > 1.0e-4)
                    ++torn;
            }
            ++reads;
        }
    });
    // The writer alternates 200 rebuilds, starting with the second spectrum, while the reader
    // keeps taking Readers and counting mismatches.
    for (int i = 0; i < 200; ++i)
        bank.rebuild ((i % 2) == 0 ? second.data() : first.data(), (i % 2) == 0 ? 2 : 1);
    stop = true;
    reader.join();
    // At least one read must have run, or a zero torn count would prove nothing.
    EXPECT_GT (reads.load(), 0);
    EXPECT_EQ (torn.load(), 0);
}
