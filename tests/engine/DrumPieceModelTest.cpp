/*
 * Tests makeDrumPieceModel, which turns a note, a kit number and a variation amount into drum
 * voice settings. A table checks single fields picked by pointer-to-member. Other tests check four
 * rules: kit numbers clamp to the ends, octaves of a pitch class match with no variation,
 * variation moves only some fields within bounds, and the variation hash agrees with a long-double
 * reference. sameValues is the equality used throughout.
 */
#include "engine/DrumPieceModel.h"
#include "engine/EngineTypes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // Exact float equality is intended: the model must be deterministic, so equal inputs must give
    // bit-identical fields. Only the fields listed here are compared.
    bool sameValues (const DrumPieceModel& a, const DrumPieceModel& b)
    {
        return a.waveform == b.waveform && a.subLevel == b.subLevel && a.noiseLevel == b.noiseLevel
               && a.frequency == b.frequency && a.attack == b.attack && a.decay == b.decay && a.sustain == b.sustain
               && a.release == b.release && a.pitchEnvAmount == b.pitchEnvAmount
               && a.pitchEnvDecay == b.pitchEnvDecay && a.filterType == b.filterType && a.cutoff == b.cutoff
               && a.resonance == b.resonance && a.drive == b.drive && a.gain == b.gain
               && a.metallicLevel == b.metallicLevel && a.metallicFrequency == b.metallicFrequency;
    }

    // The builder takes the kit as an int, so the enum values are cast. The clamp test shows Rock
    // at the low end and Metal at the high end.
    constexpr int rock = (int) DrumKitStyle::Rock, rap = (int) DrumKitStyle::Rap, trap = (int) DrumKitStyle::Trap;
    constexpr int jazz = (int) DrumKitStyle::Jazz, classical = (int) DrumKitStyle::Classical;
    constexpr int electronic = (int) DrumKitStyle::Electronic, metal = (int) DrumKitStyle::Metal;

    struct PieceCase
    {
        const char* what;
        int note, kit;
        // Points at one float field of the model, so a single table covers different fields.
        float DrumPieceModel::*field;
        float expected;
    };
}

TEST (DrumPieceModelTest, PiecesTakeTheirValuesFromPitchClassAndKit)
{
    // Notes 24, 36 and 48 share a pitch class, so all three are the kick. Pairs such as rock kick
    // drive 0.18 and rock snare drive 0.09 show the per-piece scaling. The -1 case expects pitch
    // class 11, not a plain C++ remainder of -1.
    const PieceCase cases[] {
        { "Rock kick frequency", 36, rock, &DrumPieceModel::frequency, 52.0f },
        { "Rock kick decay", 48, rock, &DrumPieceModel::decay, 0.24f },
        { "Rock kick pitch envelope", 24, rock, &DrumPieceModel::pitchEnvAmount, 14.0f },
        { "Rock kick drive", 36, rock, &DrumPieceModel::drive, 0.18f },
        { "Jazz kick drive has a floor", 36, jazz, &DrumPieceModel::drive, 0.08f },
        { "Rap kick sub", 36, rap, &DrumPieceModel::subLevel, 0.55f },
        { "Rock snare noise", 38, rock, &DrumPieceModel::noiseLevel, 0.7f },
        { "Classical snare noise has a floor", 38, classical, &DrumPieceModel::noiseLevel, 0.6f },
        { "Rock snare drive is halved", 38, rock, &DrumPieceModel::drive, 0.09f },
        { "Classical snare drive has a floor", 38, classical, &DrumPieceModel::drive, 0.05f },
        { "Trap snare frequency", 38, trap, &DrumPieceModel::frequency, 235.0f },
        { "Classical closed hat cutoff", 42, classical, &DrumPieceModel::cutoff, 4500.0f },
        { "Electronic closed hat cutoff", 42, electronic, &DrumPieceModel::cutoff, 8000.0f },
        { "Classical closed hat decay", 42, classical, &DrumPieceModel::decay, 0.14f },
        { "Trap closed hat decay has a floor", 42, trap, &DrumPieceModel::decay, 0.09f },
        { "Trap open hat decay", 44, trap, &DrumPieceModel::decay, 0.28f },
        { "Trap open hat release", 44, trap, &DrumPieceModel::release, 0.175f },
        { "Trap open hat cutoff", 44, trap, &DrumPieceModel::cutoff, 7000.0f },
        { "Low tom frequency", 40, metal, &DrumPieceModel::frequency, 95.0f },
        { "Mid tom cutoff", 41, rock, &DrumPieceModel::cutoff, 4500.0f },
        { "High tom pitch envelope", 43, jazz, &DrumPieceModel::pitchEnvAmount, 10.0f },
        { "Crash attack", 45, rock, &DrumPieceModel::attack, 0.003f },
        { "Crash metallic frequency", 45, rock, &DrumPieceModel::metallicFrequency, 360.0f },
        { "Ride metallic level", 46, rock, &DrumPieceModel::metallicLevel, 0.55f },
        { "Clap cutoff", 39, rock, &DrumPieceModel::cutoff, 2200.0f },
        { "Rim cutoff", 37, rock, &DrumPieceModel::cutoff, 220.0f },
        { "Negative notes keep their pitch class", -1, rock, &DrumPieceModel::frequency, 220.0f },
        { "Untouched pieces keep the default metallic frequency", 42, rock, &DrumPieceModel::metallicFrequency, 320.0f },
    };
    // Variation 0 means each field should hold the table's base value.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (makeDrumPieceModel (c.note, c.kit, 0.0f).*c.field, c.expected) << c.what;

    EXPECT_EQ (makeDrumPieceModel (37, rock, 0.0f).waveform, (int) OscWaveform::Triangle);
    EXPECT_EQ (makeDrumPieceModel (37, rock, 0.0f).filterType, (int) FilterType::HP24);
    EXPECT_EQ (makeDrumPieceModel (42, rock, 0.0f).filterType, (int) FilterType::BP24);
    EXPECT_EQ (makeDrumPieceModel (36, rock, 0.0f).filterType, (int) FilterType::LP24);
}

TEST (DrumPieceModelTest, KitNumbersOutsideTheTableClampToTheEnds)
{
    // Kits 13 and 99 clamp to Metal, and 0 clamps to Rock.
    EXPECT_TRUE (sameValues (makeDrumPieceModel (36, 13, 0.0f), makeDrumPieceModel (36, metal, 0.0f)));
    EXPECT_TRUE (sameValues (makeDrumPieceModel (38, 99, 0.0f), makeDrumPieceModel (38, metal, 0.0f)));
    EXPECT_TRUE (sameValues (makeDrumPieceModel (36, 0, 0.0f), makeDrumPieceModel (36, rock, 0.0f)));
    // Rock and Metal must differ, or the clamp checks above would pass trivially.
    EXPECT_FALSE (sameValues (makeDrumPieceModel (36, rock, 0.0f), makeDrumPieceModel (36, metal, 0.0f)));
}

TEST (DrumPieceModelTest, WithoutVariationEveryKeyOfAPitchClassIsTheSamePiece)
{
    // Note 24 + pc and note 48 + pc are two octaves apart, so only the pitch class should matter.
    for (int kit = 1; kit <= 12; ++kit)
        for (int pitchClass = 0; pitchClass < 12; ++pitchClass)
            EXPECT_TRUE (sameValues (makeDrumPieceModel (24 + pitchClass, kit, 0.0f),
                                     makeDrumPieceModel (48 + pitchClass, kit, 0.0f)))
                << kit << " " << pitchClass;
}

TEST (DrumPieceModelTest, VariationSpreadsKeysWithinBoundsAndLeavesTheEnvelopeShapeAlone)
{
    for (const auto variation : { 0.05f, 0.37f, 1.0f })
    {
        for (int note = 24; note < 72; ++note)
        {
            const auto base = makeDrumPieceModel (note, electronic, 0.0f);
            const auto varied = makeDrumPieceModel (note, electronic, variation);
            // Repeating a call with the same inputs must give the same model, so variation uses no
            // stored random state.
            EXPECT_TRUE (sameValues (varied, makeDrumPieceModel (note, electronic, variation))) << "repeatable";

            // Frequency and cutoff move together: both come from the same hash.
            const auto frequencyShift = (varied.frequency / base.frequency - 1.0f) / 0.16f;
            const auto cutoffShift = (varied.cutoff / base.cutoff - 1.0f) / 0.22f;
            EXPECT_NEAR (frequencyShift, cutoffShift, 1e-4f) << note << " " << variation;
            EXPECT_LE (std::abs (frequencyShift), 1.0f);
            // The small epsilon allows for float rounding at the 40% limit of the decay spread.
            EXPECT_LE (std::abs (varied.decay / base.decay - 1.0f), 0.4f + 1e-5f);
            EXPECT_GE (varied.pitchEnvDecay, 0.005f);
            EXPECT_LE (varied.noiseLevel, 1.2f);
            EXPECT_LE (varied.drive, 1.0f);

            // Variation must leave these fields exactly at their base values.
            EXPECT_EQ (varied.attack, base.attack);
            EXPECT_EQ (varied.sustain, base.sustain);
            EXPECT_EQ (varied.release, base.release);
            EXPECT_EQ (varied.filterType, base.filterType);
            EXPECT_EQ (varied.resonance, base.resonance);
            EXPECT_EQ (varied.gain, base.gain);
            EXPECT_EQ (varied.metallicLevel, base.metallicLevel);
            EXPECT_EQ (varied.metallicFrequency, base.metallicFrequency);
        }
    }
    // With variation, two keys of the same pitch class differ, unlike the case without variation.
    EXPECT_FALSE (sameValues (makeDrumPieceModel (36, rock, 0.5f), makeDrumPieceModel (48, rock, 0.5f)));
}

TEST (DrumPieceModelTest, VariationHashIsComputedAtFullPrecision)
{
    // The hash multiplies a sine by 43758.547 and keeps the fraction, so only double precision gives
    // the same spread everywhere; the reference is worked out here in long double.
    const auto hash = [] (long double z)
    {
        // The product reaches about 43758. A float then keeps only two or three digits of the
        // fraction, so the kept fraction differs from one platform to the next.
        const auto product = std::sin (12.9898L * z) * 43758.547L;
        return product - std::floor (product);
    };
    struct Case { int note; float variation; };
    for (const auto c : { Case { 36, 0.37f }, Case { 60, 0.9f }, Case { 120, 0.013f } })
    {
        // The hash input is 3.1 * variation + note. For note 36 and 0.37f this is about 37.147,
        // using the exact float value of 0.37f.
        const auto hB = hash (3.1L * (long double) c.variation + c.note);
        const auto kick = makeDrumPieceModel (c.note, rock, c.variation);
        // Rock's kick uses base frequency 52 and base cutoff 6000, both spread by the same hash
        // value. The tolerances are 1e-3 Hz for frequency and 0.1 for cutoff.
        EXPECT_NEAR (kick.frequency, (float) (52.0L * (1.0L + 0.16L * (2.0L * hB - 1.0L))), 1e-3f) << c.note;
        EXPECT_NEAR (kick.cutoff, (float) (6000.0L * (1.0L + 0.22L * (2.0L * hB - 1.0L))), 0.1f) << c.note;
    }
}
