/*
 * Tests makeDrumPieceModel, which turns a MIDI note, a kit number and a variation amount into the
 * settings of one drum sound, and then plays kit keys through the full processor. Table-driven
 * cases pin single fields through member pointers. Further tests check kit clamping, check that
 * only the pitch class matters without variation, and check that variation is repeatable, bounded
 * and computed at full precision. The render tests hold one key on the Rock kit and compare the
 * decay, spectral centroid and settled pitch of the kick, snare and closed hat.
 */
#include "engine/processor/AmbrelProcessor.h"
#include "engine/drums/DrumPieceModel.h"
#include "engine/common/EngineTypes.h"
#include "support/OfflineRender.h"
#include "support/Signals.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace
{
    // Exact float comparison of the listed fields, because models built from the same inputs are
    // expected to match bit for bit.
    bool sameValues (const DrumPieceModel& a, const DrumPieceModel& b)
    {
        return a.waveform == b.waveform && a.subLevel == b.subLevel && a.noiseLevel == b.noiseLevel
               && a.frequency == b.frequency && a.attack == b.attack && a.decay == b.decay && a.sustain == b.sustain
               && a.release == b.release && a.pitchEnvAmount == b.pitchEnvAmount
               && a.pitchEnvDecay == b.pitchEnvDecay && a.filterType == b.filterType && a.cutoff == b.cutoff
               && a.resonance == b.resonance && a.drive == b.drive && a.gain == b.gain
               && a.metallicLevel == b.metallicLevel && a.metallicFrequency == b.metallicFrequency;
    }

    // Kit numbers as the int that makeDrumPieceModel and the DRUMKIT choice take.
    constexpr int rock = (int) DrumKitStyle::Rock, rap = (int) DrumKitStyle::Rap, trap = (int) DrumKitStyle::Trap;
    constexpr int jazz = (int) DrumKitStyle::Jazz, classical = (int) DrumKitStyle::Classical;
    constexpr int electronic = (int) DrumKitStyle::Electronic, metal = (int) DrumKitStyle::Metal;

    struct PieceCase
    {
        const char* what;
        int note, kit;
        // Member pointer to the float field under test, so each table row can check a different
        // field through .*.
        float DrumPieceModel::*field;
        float expected;
    };
}

TEST (DrumPieceModelTest, PiecesTakeTheirValuesFromPitchClassAndKit)
{
    // Notes 24, 36 and 48 are all C and all give the kick. Some rows check derived values, for
    // example the Rock snare drive of 0.09, which is half the Rock kick's 0.18.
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
    // Variation 0 keeps every field at the piece's base value for that kit.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (makeDrumPieceModel (c.note, c.kit, 0.0f).*c.field, c.expected) << c.what;

    // Waveform and filter type are ints compared against enum values: the rim uses a high-pass
    // filter, the closed hat a band-pass filter and the kick a low-pass filter.
    EXPECT_EQ (makeDrumPieceModel (37, rock, 0.0f).waveform, (int) OscWaveform::Triangle);
    EXPECT_EQ (makeDrumPieceModel (37, rock, 0.0f).filterType, (int) FilterType::HP24);
    EXPECT_EQ (makeDrumPieceModel (42, rock, 0.0f).filterType, (int) FilterType::BP24);
    EXPECT_EQ (makeDrumPieceModel (36, rock, 0.0f).filterType, (int) FilterType::LP24);
}

TEST (DrumPieceModelTest, KitNumbersOutsideTheTableClampToTheEnds)
{
    // Kits 13 and 99 lie above Metal and must behave as Metal; kit 0 lies below Rock and must
    // behave as Rock.
    EXPECT_TRUE (sameValues (makeDrumPieceModel (36, 13, 0.0f), makeDrumPieceModel (36, metal, 0.0f)));
    EXPECT_TRUE (sameValues (makeDrumPieceModel (38, 99, 0.0f), makeDrumPieceModel (38, metal, 0.0f)));
    EXPECT_TRUE (sameValues (makeDrumPieceModel (36, 0, 0.0f), makeDrumPieceModel (36, rock, 0.0f)));
    // Guards the checks above, which would pass trivially if every kit produced the same kick.
    EXPECT_FALSE (sameValues (makeDrumPieceModel (36, rock, 0.0f), makeDrumPieceModel (36, metal, 0.0f)));
}

TEST (DrumPieceModelTest, WithoutVariationEveryKeyOfAPitchClassIsTheSamePiece)
{
    // Notes 24 + p and 48 + p are two octaves apart, so each pitch class of each of the twelve
    // kits is compared across octaves.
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
            // Building the same model twice must give identical values, so the variation depends
            // only on the inputs.
            EXPECT_TRUE (sameValues (varied, makeDrumPieceModel (note, electronic, variation))) << "repeatable";

            // Frequency and cutoff move together: both come from the same hash.
            const auto frequencyShift = (varied.frequency / base.frequency - 1.0f) / 0.16f;
            // Frequency is scaled by 1 + 0.16 * s and cutoff by 1 + 0.22 * s with the same s, so
            // dividing each relative change by its factor recovers s for both; s must stay within
            // -1 to 1.
            const auto cutoffShift = (varied.cutoff / base.cutoff - 1.0f) / 0.22f;
            EXPECT_NEAR (frequencyShift, cutoffShift, 1e-4f) << note << " " << variation;
            EXPECT_LE (std::abs (frequencyShift), 1.0f);
            // Decay may move by at most 40 percent; the small allowance covers float rounding.
            EXPECT_LE (std::abs (varied.decay / base.decay - 1.0f), 0.4f + 1e-5f);
            EXPECT_GE (varied.pitchEnvDecay, 0.005f);
            EXPECT_LE (varied.noiseLevel, 1.2f);
            EXPECT_LE (varied.drive, 1.0f);

            // Attack, sustain, release, filter type, resonance, gain and the metallic settings
            // stay at their base values under any variation.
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
    // At variation 0.5, two keys of the same pitch class differ, so the note itself feeds the
    // variation.
    EXPECT_FALSE (sameValues (makeDrumPieceModel (36, rock, 0.5f), makeDrumPieceModel (48, rock, 0.5f)));
}

TEST (DrumPieceModelTest, VariationHashIsComputedAtFullPrecision)
{
    // The hash multiplies a sine by 43758.547 and keeps the fraction, so only double precision gives
    // the same spread everywhere; the reference is worked out here in long double.
    const auto hash = [] (long double z)
    {
        // The fraction of the product always lies in 0 to 1.
        const auto product = std::sin (12.9898L * z) * 43758.547L;
        return product - std::floor (product);
    };
    struct Case { int note; float variation; };
    for (const auto c : { Case { 36, 0.37f }, Case { 60, 0.9f }, Case { 120, 0.013f } })
    {
        // The seed is 3.1 * variation + note, so note 36 with variation 0.37 gives z near 37.147.
        // The float variation widens to long double exactly, so the reference starts from the same
        // value the engine receives.
        const auto hB = hash (3.1L * (long double) c.variation + c.note);
        const auto kick = makeDrumPieceModel (c.note, rock, c.variation);
        // The Rock kick's base values of 52 Hz and 6000 Hz are scaled by the same hash, with the
        // factors seen in the bounds test above.
        EXPECT_NEAR (kick.frequency, (float) (52.0L * (1.0L + 0.16L * (2.0L * hB - 1.0L))), 1e-3f) << c.note;
        EXPECT_NEAR (kick.cutoff, (float) (6000.0L * (1.0L + 0.22L * (2.0L * hB - 1.0L))), 0.1f) << c.note;
    }
}

namespace
{
    constexpr double renderRate = 44100.0;

    // A key held for 1.5 s on the synth engine with the Rock kit selected.
    juce::AudioBuffer<float> renderKitKey (int note)
    {
        AmbrelProcessor processor;
        auto* kit = processor.parameters.getParameter ("DRUMKIT");
        // DRUMKIT is a choice, so the Rock index is passed through convertTo0to1 to get the
        // normalised value to set.
        kit->setValueNotifyingHost (kit->convertTo0to1 ((float) rock));
        processor.setRandomSeeds (1);
        processor.prepareToPlay (renderRate, 512);
        // 1.5 s at 44.1 kHz is 66150 samples, rendered in 512-sample blocks. The callback adds a
        // note-on at velocity 110 only in the block starting at sample 0 and never adds a
        // note-off, so the key stays held.
        return testing_support::renderOffline (processor, 2, (int) (1.5 * renderRate), 512,
                                               [note] (juce::MidiBuffer& midi, int start, int)
                                               {
                                                   if (start == 0)
                                                       midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 110), 0);
                                               })
            .audio;
    }

    // The centroid of the Hann-windowed magnitude spectrum of the left channel's first 8192 samples.
    double centroidOf (const juce::AudioBuffer<float>& audio)
    {
        // 8192 samples is about 0.19 s at 44.1 kHz; JUCE's frequency-only transform needs a buffer
        // twice the transform size.
        constexpr int order = 13, size = 1 << order;
        std::vector<float> data (2 * size, 0.0f);
        for (int n = 0; n < size; ++n)
            data[(size_t) n] = audio.getSample (0, n)
                               * (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * n / (size - 1)));
        juce::dsp::FFT (order).performFrequencyOnlyForwardTransform (data.data());

        double weighted = 0.0, total = 0.0;
        // Bins 1 to size/2 - 1 skip DC and Nyquist; bin b stands for b * 44100 / 8192 Hz, about
        // 5.38 Hz per bin.
        for (int bin = 1; bin < size / 2; ++bin)
        {
            weighted += data[(size_t) bin] * bin * renderRate / size;
            total += data[(size_t) bin];
        }
        return weighted / total;
    }

    // The frequency of the strongest component between low and high, in steps of 0.25 Hz.
    double strongestBetween (const float* samples, int count, double low, double high)
    {
        // Starts at low with amplitude 0, so low is returned if nothing in the band has positive
        // amplitude.
        double best = low, bestAmplitude = 0.0;
        for (auto hz = low; hz <= high; hz += 0.25)
            if (const auto amplitude = testing_support::amplitudeAt (samples, count, hz, renderRate); amplitude > bestAmplitude)
            {
                bestAmplitude = amplitude;
                best = hz;
            }
        return best;
    }
}

// The kit played through the instrument: C, D and F# sound the kick, the snare and the closed hat.
// Each dies away while its key is still held, each puts its energy in a different place, and the
// kick and the snare sound at their pieces' pitches once the pitch envelope has settled.
TEST (DrumPieceModelTest, KitKeysRenderThreeDistinctDecayingSounds)
{
    // pitchFrom and pitchTo bound, in seconds, the window searched for pitch; a pitchTo of zero
    // skips the pitch check, as for the closed hat.
    struct Key { int note; double pitchFrom, pitchTo; };
    const Key keys[] { { 36, 0.15, 0.35 }, { 38, 0.06, 0.2 }, { 42, 0.0, 0.0 } };
    std::vector<double> centroids;
    for (const auto& key : keys)
    {
        const auto audio = renderKitKey (key.note);
        const auto peak = testing_support::peakOf (audio);
        EXPECT_GT (peak, 0.05f) << key.note;
        // Checks the peak from 11025 samples (0.25 s) before the end, which must be below 1e-4 of
        // the overall peak, so the sound dies away while the key is still held.
        EXPECT_LT (testing_support::peakOf (audio, audio.getNumSamples() - 11025), 1.0e-4f * peak) << key.note;
        centroids.push_back (centroidOf (audio));

        if (key.pitchTo > 0.0)
        {
            const auto piece = makeDrumPieceModel (key.note, rock, 0.0f);
            // For the kick, 0.15 to 0.35 s covers about 8820 samples, and the search spans 0.6 to
            // 1.6 times 52 Hz, that is 31.2 to 83.2 Hz. The strongest component must land within 4
            // percent, about 2.1 Hz.
            const auto start = (int) (key.pitchFrom * renderRate);
            const auto count = (int) ((key.pitchTo - key.pitchFrom) * renderRate);
            EXPECT_NEAR (strongestBetween (audio.getReadPointer (0) + start, count, 0.6 * piece.frequency,
                                           1.6 * piece.frequency),
                         piece.frequency, 0.04 * piece.frequency)
                << key.note;
        }
    }
    // The snare's centroid must exceed twice the kick's and the closed hat's must exceed 1.5 times
    // the snare's, so the three pieces sit in rising frequency regions.
    EXPECT_GT (centroids[1], 2.0 * centroids[0]);
    EXPECT_GT (centroids[2], 1.5 * centroids[1]);
}
