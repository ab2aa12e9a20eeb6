/*
 * Renders notes through a test voice rig and checks their spectra: the pitch of each oscillator
 * family, the organ's drawbar partials, the aliasing floor at high notes, the filter response
 * shapes, unison placement, modulation routing, release to silence and a full processor render.
 * holdNote sets up a rig with a clean 20 kHz filter and a near-instant envelope, applies a patch
 * lambda, starts the note and renders settle + length samples. HeldNote::at and worstInharmonicDb
 * then look only at the part after settle. Each parameterised suite keeps its case data in a small
 * struct and builds a readable instance name from it.
 */
#include "engine/processor/AmbrelProcessor.h"
#include "engine/synth/HarmonicWavetableBank.h"
#include "engine/synth/VoiceFilter.h"
#include "support/CaseNames.h"
#include "support/OfflineRender.h"
#include "support/SpectrumProbe.h"
#include "support/VoiceRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using testing_support::amplitudeAt;
using testing_support::decibels;
using testing_support::VoiceRig;

namespace
{
    // Samples skipped before any measurement, so the short attack and decay are over and only the
    // sustained note is probed.
    constexpr int settle = 8192;
    // Default probed length. worstInharmonicDb's FFT reads exactly this many settled samples, so a
    // shorter render would overrun it.
    constexpr int window = 32768;

    // Renders a held note and returns the settled part of one channel's spectrum probe.
    struct HeldNote
    {
        // The whole render, settle part included. Callers that read it directly must skip the
        // first settle samples themselves.
        juce::AudioBuffer<float> audio;

        // Probes from sample settle to the end of the buffer. With holdNote's render that is
        // exactly the requested length. Channel 0 is the default.
        double at (double hz, int channel = 0) const
        {
            return amplitudeAt (audio.getReadPointer (channel, settle), audio.getNumSamples() - settle, hz, VoiceRig::sampleRate);
        }
    };

    // The defaults sound note 57, which is 440 x 2^((57 - 69) / 12) = 220 Hz, at half velocity.
    // The patch runs after the baseline settings, so a case can override the filter or the
    // envelope. The rig lives only inside this call, and only the rendered buffer is returned.
    HeldNote holdNote (const std::function<void (SynthVoiceSettings&)>& patch, int note = 57, float velocity = 0.5f,
                       int length = window)
    {
        VoiceRig rig;
        auto& s = rig.voice->settings;
        s.filterModel = FilterModel::Clean;
        s.filterCutoff = 20000.0f;
        // Fields run attack, decay, sustain, release: 1 ms and 10 ms, so the note reaches full
        // sustain long before settle samples have passed.
        s.ampEnvelope = { 0.001f, 0.01f, 1.0f, 0.1f };
        patch (s);
        rig.noteOn (note, velocity);
        return { rig.render (settle + length) };
    }

    // The largest spectrum magnitude at frequencies that are not harmonics of f0, relative to the fundamental.
    double worstInharmonicDb (const juce::AudioBuffer<float>& audio, double f0)
    {
        // size = 32768 matches window, so the default holdNote length supplies exactly the samples
        // the loop reads.
        constexpr int order = 15, size = 1 << order;
        juce::dsp::FFT fft (order);
        // Twice size because the frequency-only transform works in place on a 2 x size buffer. The
        // second half starts as zeros.
        std::vector<float> data (2 * size, 0.0f);
        const auto* x = audio.getReadPointer (0, settle);
        for (int n = 0; n < size; ++n)
        {
            // Blackman-Harris: sidelobes below -92 dB, so leakage cannot pass for aliasing.
            const auto t = 6.283185307179586 * n / (size - 1);
            const auto w = 0.35875 - 0.48829 * std::cos (t) + 0.14128 * std::cos (2 * t) - 0.01168 * std::cos (3 * t);
            data[(size_t) n] = (float) (x[n] * w);
        }
        fft.performFrequencyOnlyForwardTransform (data.data());
        const auto binHz = VoiceRig::sampleRate / size;
        // The reference is the loudest bin within +-10 % of f0, which tolerates the per-note
        // detune without needing an exact bin.
        const auto fundamental = *std::max_element (data.begin() + (int) (0.9 * f0 / binHz), data.begin() + (int) (1.1 * f0 / binHz));
        double worst = 0.0;
        // The scan starts at 0.7 x f0 so that DC and the low bins below the fundamental are not
        // counted, and it runs up to Nyquist.
        for (int bin = (int) (0.7 * f0 / binHz); bin < size / 2; ++bin)
        {
            const auto hz = bin * binHz;
            const auto k = std::round (hz / f0);
            // Per-note detune and drift move partial k by up to a few cents.
            if (k >= 1 && std::abs (hz - k * f0) < k * f0 * 0.003 + 6 * binHz)
                continue;
            worst = std::max (worst, (double) data[(size_t) bin]);
        }
        // Magnitude ratio in dB against the fundamental, so a result of -90 means the worst stray
        // bin is 90 dB below it.
        return decibels (worst / fundamental);
    }

    struct WaveformCase
    {
        OscWaveform waveform;
    };

    std::string nameOf (OscWaveform waveform)
    {
        // Indexed by the enum's underlying value, so this order must follow OscWaveform's
        // declaration order or instances get the wrong names.
        static const char* const names[] { "Sine", "Saw", "Square", "Triangle", "Wavetable", "Terrain", "Organ", "Resynth", "String" };
        return names[(int) waveform];
    }

    std::string waveformName (const ::testing::TestParamInfo<WaveformCase>& info) { return nameOf (info.param.waveform); }

    class SynthVoiceWaveform : public ::testing::TestWithParam<WaveformCase> {};
}

// The four-harmonic bank and the position of 0.5 are given to every family; families that read the
// bank get a defined table. Passing requires at least 0.001 at 220 Hz, and a level ten times (20
// dB) above both a quarter tone up (about 226.4 Hz) and 346.5 Hz.
TEST_P (SynthVoiceWaveform, HeldNoteSoundsAtItsPitch)
{
    HarmonicWavetableBank bank;
    const std::vector<float> harmonics { 1.0f, 0.5f, 0.3f, 0.2f };
    bank.rebuild (harmonics.data(), (int) harmonics.size());
    const auto note = holdNote ([&] (SynthVoiceSettings& s)
    {
        s.oscWaveform = GetParam().waveform;
        s.harmonicBank = &bank;
        s.wtPosition = 0.5f;
    });
    // 220 Hz against a frequency a quarter tone away and one between the first two harmonics.
    const auto fundamental = note.at (220.0);
    EXPECT_GT (fundamental, 0.001);
    EXPECT_GT (fundamental, 10.0 * note.at (220.0 * std::exp2 (0.5 / 12.0)));
    EXPECT_GT (fundamental, 10.0 * note.at (330.0 * 1.05));
}

// Organ is not in this list; its drawbars get their own test below.
INSTANTIATE_TEST_SUITE_P (
    Families, SynthVoiceWaveform,
    ::testing::Values (WaveformCase { OscWaveform::Sine }, WaveformCase { OscWaveform::Saw }, WaveformCase { OscWaveform::Square },
                       WaveformCase { OscWaveform::Triangle }, WaveformCase { OscWaveform::Wavetable },
                       WaveformCase { OscWaveform::Terrain }, WaveformCase { OscWaveform::Resynth },
                       WaveformCase { OscWaveform::String }),
    waveformName);

// Going by the organ ratio table {0.5, 1.5, 1, 2, 3, 4, 5, 6, 8}, drawbars 2, 3 and 8 sound 220,
// 440 and 1760 Hz at levels 1, 0.5 and 0.25. The 660 Hz drawbar is off, so that partial must stay
// under 1 %.
TEST (SynthVoiceOrgan, PlaysItsDrawbarPartials)
{
    const auto note = holdNote ([] (SynthVoiceSettings& s)
    {
        s.oscWaveform = OscWaveform::Organ;
        s.drawbars = { 0.0f, 0.0f, 1.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.25f };
    });
    EXPECT_NEAR (note.at (440.0) / note.at (220.0), 0.5, 0.05);
    EXPECT_NEAR (note.at (1760.0) / note.at (220.0), 0.25, 0.03);
    EXPECT_LT (note.at (660.0), 0.01 * note.at (220.0));
}

namespace
{
    struct AliasCase
    {
        OscWaveform waveform;
        int note;
        double limitDb;
    };

    class SynthVoiceAliasing : public ::testing::TestWithParam<AliasCase> {};
}

TEST_P (SynthVoiceAliasing, StaysBelowTheBandLimitFloor)
{
    const auto& c = GetParam();
    // Sixty-four equal harmonics reach far above Nyquist at these notes. At note 96 (about 2093
    // Hz) the top one lies near 134 kHz, so any folding would show.
    std::vector<float> harmonics (64, 1.0f);
    HarmonicWavetableBank bank;
    bank.rebuild (harmonics.data(), (int) harmonics.size());
    const auto note = holdNote ([&] (SynthVoiceSettings& s)
    {
        s.oscWaveform = c.waveform;
        s.wtPosition = 1.0f;
        s.harmonicBank = &bank;
    }, c.note, 0.4f);
    // Equal temperament from A4 = 440 Hz: note 105 gives 440 x 2^3 = 3520 Hz.
    const auto f0 = 440.0 * std::exp2 ((c.note - 69) / 12.0);
    EXPECT_LT (worstInharmonicDb (note.audio, f0), c.limitDb);
}

// The tables hold no partial above Nyquist; the PolyBLEP shapes leave a small residue of aliasing.
INSTANTIATE_TEST_SUITE_P (HighNotes, SynthVoiceAliasing,
                          ::testing::Values (AliasCase { OscWaveform::Wavetable, 96, -90.0 },
                                             AliasCase { OscWaveform::Wavetable, 105, -90.0 },
                                             AliasCase { OscWaveform::Resynth, 100, -90.0 },
                                             AliasCase { OscWaveform::Saw, 96, -35.0 }),
                          [] (const ::testing::TestParamInfo<AliasCase>& param)
                          { return nameOf (param.param.waveform) + "_Note" + std::to_string (param.param.note); });

namespace
{
    struct FilterCase
    {
        FilterType type;
        FilterModel model;
        double probeOctaves; // probe frequency relative to the cutoff
        double expectedDb;
        double toleranceDb;
    };

    class VoiceFilterResponse : public ::testing::TestWithParam<FilterCase> {};
}

// A unit sine at cutoff x 2^probeOctaves (for example 8 kHz for +2 octaves) runs for one second
// through the filter. Only the second half is measured, after the filter has settled, so the
// probed amplitude is the gain directly.
TEST_P (VoiceFilterResponse, MatchesTheShapeOfItsType)
{
    const auto& c = GetParam();
    constexpr double rate = 88200.0, cutoff = 2000.0;
    constexpr int length = 44100;
    VoiceFilter filter;
    filter.prepare (rate, length, 1, 20000.0f, 0.0f);
    juce::AudioBuffer<float> buffer (1, length);
    const auto hz = cutoff * std::exp2 (c.probeOctaves);
    for (int n = 0; n < length; ++n)
        buffer.setSample (0, n, (float) std::sin (6.283185307179586 * hz * n / rate));
    filter.process (buffer, length, c.type, c.model, (float) cutoff, 0.0f, 1.0f);
    const auto gain = amplitudeAt (buffer.getReadPointer (0, length / 2), length / 2, hz, rate);
    EXPECT_NEAR (decibels (gain), c.expectedDb, c.toleranceDb);
}

namespace
{
    std::string filterCaseName (const ::testing::TestParamInfo<FilterCase>& param)
    {
        // Both tables are indexed by enum value and must follow the declaration order of
        // FilterType and FilterModel.
        static const char* const types[] { "LP24", "LP12", "HP24", "HP12", "BP24", "Notch" };
        static const char* const models[] { "Ladder", "Clean" };
        const auto& c = param.param;
        // For example, probeOctaves of -2 gives numberInName (2) + "OctBelow". Zero gets a fixed
        // name, since it has no direction.
        const auto probe = c.probeOctaves == 0.0 ? std::string ("AtCutoff")
                                                 : testing_support::numberInName (std::abs (c.probeOctaves))
                                                       + (c.probeOctaves > 0.0 ? "OctAbove" : "OctBelow");
        return std::string (types[(int) c.type]) + "_" + models[(int) c.model] + "_" + probe;
    }
}

// Slopes give the expectations: two octaves past a 24 dB-per-octave cutoff gives -48 dB, and 12 dB
// per octave gives -24 dB. The clean notch at its centre only needs to land between -140 and -60
// dB.
INSTANTIATE_TEST_SUITE_P (
    Shapes, VoiceFilterResponse,
    ::testing::Values (FilterCase { FilterType::LP24, FilterModel::Clean, 0.0, -8.9, 0.5 },
                       FilterCase { FilterType::LP24, FilterModel::Clean, 2.0, -48.0, 1.5 },
                       FilterCase { FilterType::LP24, FilterModel::Clean, -2.0, 0.0, 0.5 },
                       FilterCase { FilterType::LP12, FilterModel::Clean, 2.0, -24.0, 1.0 },
                       FilterCase { FilterType::HP24, FilterModel::Clean, 0.0, -8.9, 0.5 },
                       FilterCase { FilterType::HP24, FilterModel::Clean, -2.0, -48.0, 1.5 },
                       FilterCase { FilterType::BP24, FilterModel::Clean, 0.0, -8.9, 0.5 },
                       FilterCase { FilterType::BP24, FilterModel::Clean, 2.0, -24.0, 2.0 },
                       FilterCase { FilterType::Notch, FilterModel::Clean, 0.0, -100.0, 40.0 },
                       FilterCase { FilterType::Notch, FilterModel::Ladder, 1.0, -1.6, 0.3 },
                       FilterCase { FilterType::LP24, FilterModel::Ladder, 3.0, -70.0, 6.0 }),
    filterCaseName);

TEST (VoiceFilter, CleanCutoffStaysBelowNyquistAtLowRates)
{
    // At a 32 kHz voice rate a modulated 20 kHz cutoff would lie beyond Nyquist.
    VoiceFilter filter;
    // At a 32000 Hz rate Nyquist is 16000 Hz, so the reported ceiling must be below that.
    filter.prepare (32000.0, 256, 2, 20000.0f, 0.0f);
    EXPECT_LT (filter.maximumCutoff(), 16000.0f);
    juce::AudioBuffer<float> buffer (2, 256);
    // The fixed seed makes the noise input, and so any failure, repeat from run to run. Only
    // channel 0 gets noise; the test checks finiteness alone.
    juce::Random random (7);
    for (int n = 0; n < 256; ++n)
        buffer.setSample (0, n, random.nextFloat() - 0.5f);
    filter.process (buffer, 256, FilterType::LP24, FilterModel::Clean, 20000.0f, 1.0f, 1.0f);
    for (int n = 0; n < 256; ++n)
        ASSERT_TRUE (std::isfinite (buffer.getSample (0, n)));
}

TEST (SynthVoiceUnison, OneVoiceSitsInTheCentreAtEqualPower)
{
    const auto note = holdNote ([] (SynthVoiceSettings& s) { s.unisonCount = 1; });
    // With one voice, left and right must carry the same amplitude.
    EXPECT_NEAR (note.at (220.0, 0), note.at (220.0, 1), 1.0e-6);
    // Gain 0.5 x velocity gain 0.5 x cos (pi / 4), within the per-note level factor of +-3.5 %.
    EXPECT_NEAR (note.at (220.0, 0), 0.25 * std::cos (juce::MathConstants<double>::pi / 4.0), 0.25 * 0.71 * 0.04);
}

// Note 93 is 1760 Hz. At that pitch 45 cents is about 46 Hz, and the 131072-sample render gives
// enough resolution to tell partials a few cents apart.
TEST (SynthVoiceUnison, SevenVoicesPlaceTheOuterOnesFortyFiveCentsTimesSpreadApart)
{
    for (float spread : { 1.0f, 0.5f })
    {
        const auto note = holdNote ([spread] (SynthVoiceSettings& s)
        {
            s.unisonCount = 7;
            s.unisonSpread = spread;
        }, 93, 0.5f, 131072);
        // The centre voice carries the note's own small random detune; find it first.
        double centre = 1760.0, best = 0.0;
        // A scan of +-5 cents in 0.1-cent steps (101 probes) takes the loudest point as the centre
        // voice's real pitch. The outer voices are then placed relative to it.
        for (double cents = -5.0; cents <= 5.0; cents += 0.1)
        {
            const auto hz = 1760.0 * std::exp2 (cents / 1200.0);
            if (note.at (hz, 0) > best)
            {
                best = note.at (hz, 0);
                centre = hz;
            }
        }
        const auto atCents = [&] (double cents, int channel) { return note.at (centre * std::exp2 (cents / 1200.0), channel); };
        const auto outer = 45.0 * spread;
        // The voice 45 x spread cents up sits right of centre (pan 0.68), the one as far down far left (0.08).
        EXPECT_GT (atCents (outer, 1), 1.5 * atCents (outer, 0)) << spread;
        EXPECT_GT (atCents (-outer, 0), 5.0 * atCents (-outer, 1)) << spread;
        // Both are real partials: nothing sounds a few cents beyond them.
        EXPECT_GT (atCents (outer, 1), 5.0 * atCents (outer + 6.0, 1)) << spread;
        EXPECT_GT (atCents (-outer, 0), 5.0 * atCents (-outer - 6.0, 0)) << spread;
    }
}

namespace
{
    struct ModulationCase
    {
        const char* name;
        ModDestination destination;
        // Applied before the LFO and slot settings, so it cannot change the LFO.
        std::function<void (SynthVoiceSettings&)> patch;
        // Reduces a rendered note to one number, usually the level at one frequency.
        std::function<double (const HeldNote&)> measure;
        double minimumRatio; // modulated / unmodulated; below 1 means the measure must fall
    };

    std::string destinationName (const ::testing::TestParamInfo<ModulationCase>& info)
    {
        // Spaces are removed because test instance names may not contain them: "pulse width"
        // becomes "pulsewidth".
        return juce::String (info.param.name).removeCharacters (" ").toStdString();
    }

    class SynthVoiceModulation : public ::testing::TestWithParam<ModulationCase> {};
}

TEST_P (SynthVoiceModulation, AnLfoSlotMovesWhatItsDestinationNames)
{
    const auto& c = GetParam();
    // Each call renders a fresh note, and slot 0 routes LFO 1 to the case's destination with the
    // given amount. An amount of 0 gives the unmodulated reference.
    const auto render = [&] (float amount)
    {
        return holdNote ([&] (SynthVoiceSettings& s)
        {
            c.patch (s);
            // A saw LFO this slow stays at -1 for the whole render; its own depth stays 0.
            s.lfo1Wave = LfoWaveform::Saw;
            s.lfo1Rate = 0.01f;
            s.lfo1Depth = 0.0f;
            s.modSlots[0] = { ModSource::Lfo1, c.destination, amount };
        });
    };
    const auto plain = c.measure (render (0.0f));
    // The sign is chosen per destination: tremolo gets +1 and every other destination gets -1.
    const auto amount = c.destination == ModDestination::Tremolo ? 1.0f : -1.0f;
    const auto modulated = c.measure (render (amount));
    // The ratio sets the direction. For example, 3.0 needs more than three times the plain level,
    // while tremolo's 0.6 needs less than 60 % of it.
    if (c.minimumRatio >= 1.0)
        EXPECT_GT (modulated, c.minimumRatio * plain) << c.name;
    else
        EXPECT_LT (modulated, c.minimumRatio * plain) << c.name;
}

namespace
{
    // Builds a measure that probes the held note at hz on channel 0.
    std::function<double (const HeldNote&)> level (double hz) { return [hz] (const HeldNote& n) { return n.at (hz); }; }

    void saw (SynthVoiceSettings& s) { s.oscWaveform = OscWaveform::Saw; }
    // A saw through a 12 dB low-pass at 1000 Hz. Harmonics such as 3520 Hz stay weak unless the
    // cutoff moves up.
    void lowpass (SynthVoiceSettings& s)
    {
        saw (s);
        s.filterType = FilterType::LP12;
        s.filterCutoff = 1000.0f;
    }
}

// The probes are derived from the 220 Hz default note. Pitch looks at 231 Hz (220 x 1.05), "both"
// at 231 x 16 = 3696 Hz, mix at 440 Hz with osc2 an octave up, and wavetable and sync at 660 Hz
// (harmonic 3).
INSTANTIATE_TEST_SUITE_P (
    Destinations, SynthVoiceModulation,
    ::testing::Values (
        ModulationCase { "cutoff", ModDestination::Cutoff, lowpass, level (3520.0), 3.0 },
        ModulationCase { "pitch", ModDestination::Pitch, [] (SynthVoiceSettings&) {}, level (231.0), 10.0 },
        ModulationCase { "both", ModDestination::CutoffAndPitch, lowpass, level (231.0 * 16), 3.0 },
        ModulationCase { "mix", ModDestination::OscMix, [] (SynthVoiceSettings& s) { s.osc2Pitch = 12.0f; }, level (440.0), 10.0 },
        ModulationCase { "fm", ModDestination::FM, [] (SynthVoiceSettings&) {}, level (440.0), 10.0 },
        ModulationCase { "tremolo", ModDestination::Tremolo, [] (SynthVoiceSettings&) {}, level (220.0), 0.6 },
        ModulationCase { "pulse width", ModDestination::PulseWidth, [] (SynthVoiceSettings& s) { s.oscWaveform = OscWaveform::Square; },
                         level (440.0), 10.0 },
        ModulationCase { "wavetable position", ModDestination::WavetablePosition,
                         [] (SynthVoiceSettings& s) { s.oscWaveform = OscWaveform::Wavetable; }, level (660.0), 10.0 },
        ModulationCase { "sync", ModDestination::Sync, [] (SynthVoiceSettings&) {}, level (660.0), 10.0 },
        ModulationCase { "resonance", ModDestination::Resonance, lowpass, level (1100.0), 1.5 },
        ModulationCase { "amplitude", ModDestination::Amplitude, [] (SynthVoiceSettings&) {}, level (220.0), 1.7 }),
    destinationName);

namespace
{
    struct ReleaseToSilenceCase
    {
        OscWaveform waveform;
        float releaseSeconds;
    };

    class SynthVoiceReleaseToSilence : public ::testing::TestWithParam<ReleaseToSilenceCase> {};
}

TEST_P (SynthVoiceReleaseToSilence, ReleasedNoteFallsSilentAndNothingButFiniteNormalNumbersLeave)
{
    const auto& c = GetParam();
    VoiceRig rig;
    auto& s = rig.voice->settings;
    s.oscWaveform = c.waveform;
    // Attack 2 ms, decay 200 ms, sustain 0.7, with the release time taken from the case.
    // Resonance, drive, the noises, sub, unison and FM are all turned up so that every source must
    // die out.
    s.ampEnvelope = { 0.002f, 0.2f, 0.7f, c.releaseSeconds };
    s.filterResonance = 1.0f;
    s.filterDrive = 1.0f;
    s.fmAmount = 0.8f;
    s.syncAmount = 0.4f;
    s.attackNoise = 1.0f;
    s.releaseNoise = 1.0f;
    s.fretNoise = 1.0f;
    s.subLevel = 0.5f;
    s.subDrive = 1.0f;
    s.unisonCount = 3;
    s.unisonSpread = 0.6f;
    s.tremoloOn = true;
    s.filterEnvAmount = 1.0f;
    rig.noteOn (40, 1.0f);
    // 20000 samples of held note first, so the release starts from a fully built-up state.
    rig.render (20000);
    rig.noteOff (40);

    // The release time plus one block of slack. The tail adds 4096 more samples, and those last
    // 4096 must be exactly zero.
    const auto releaseSamples = (int) (c.releaseSeconds * VoiceRig::sampleRate) + VoiceRig::blockSize;
    auto tail = rig.render (releaseSamples + 4096);
    EXPECT_FALSE (rig.voice->isVoiceActive());
    for (int channel = 0; channel < tail.getNumChannels(); ++channel)
        for (int n = 0; n < tail.getNumSamples(); ++n)
        {
            const auto x = tail.getSample (channel, n);
            ASSERT_TRUE (std::isfinite (x));
            // Checked over the whole tail, not just the final window, so a subnormal anywhere in
            // the release fails the test.
            ASSERT_NE (std::fpclassify (x), FP_SUBNORMAL);
        }
    // getMagnitude covers all channels from releaseSamples to the end of the buffer.
    EXPECT_EQ (tail.getMagnitude (releaseSamples, 4096), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Sources, SynthVoiceReleaseToSilence,
                          ::testing::Values (ReleaseToSilenceCase { OscWaveform::Saw, 0.05f },
                                             ReleaseToSilenceCase { OscWaveform::Square, 0.3f },
                                             ReleaseToSilenceCase { OscWaveform::String, 0.2f },
                                             ReleaseToSilenceCase { OscWaveform::Organ, 0.1f },
                                             ReleaseToSilenceCase { OscWaveform::Terrain, 0.1f }),
                          [] (const ::testing::TestParamInfo<ReleaseToSilenceCase>& param) { return nameOf (param.param.waveform); });

TEST (SynthEngine, ProcessorPlaysANoteThroughTheOversampler)
{
    AmbrelProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    // The note-on (A4, velocity 100) goes only into the block that starts at sample 0.
    const auto result = testing_support::renderOffline (processor, 2, 44100, 512, [] (juce::MidiBuffer& midi, int start, int)
    {
        if (start == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 0);
    });
    ASSERT_TRUE (result.allFinite);
    // The probe reads samples 8192 through 40959, so the offline render must be at least that
    // long.
    const auto* x = result.audio.getReadPointer (0, 8192);
    const auto fundamental = amplitudeAt (x, 32768, 440.0, 44100.0);
    EXPECT_GT (fundamental, 0.05);
    // 20 times above the level a semitone up (about 466 Hz) means the output is centred on 440 Hz.
    EXPECT_GT (fundamental, 20.0 * amplitudeAt (x, 32768, 440.0 * std::exp2 (1.0 / 12.0), 44100.0));
}
