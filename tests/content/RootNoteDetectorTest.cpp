/*
 * Tests RootNoteDetector's three entry points: reading a note from a file name, estimating pitch
 * from a buffer, and detecting a note from an audio file. Synthetic buffers (plain sines, a
 * decaying three-partial bass, seeded noise, silence) give a known expected note, or -1 where no
 * pitch should be found. The file test checks that detection from disk agrees with the buffer
 * estimate, and that a very large file is handled under a capped address space.
 */
#include "content/RootNoteDetector.h"
#include "support/AddressSpaceLimit.h"
#include "support/SampleFixtures.h"
#include "support/Signals.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace testing_support;

namespace
{
    // A bass note as played: strong low partials, decaying from the first sample.
    juce::AudioBuffer<float> decayingBass (double hz, double sampleRate, int numSamples)
    {
        juce::AudioBuffer<float> audio (1, numSamples);
        for (int i = 0; i < numSamples; ++i)
        {
            // Each sample is e^(-t/0.15) times partials of amplitude 1, 0.5 and 0.25 at one, two
            // and three times hz; by t = 0.15 s the envelope is down to about 0.37.
            const auto t = i / sampleRate;
            const auto phase = juce::MathConstants<double>::twoPi * hz * t;
            audio.setSample (0, i, (float) (std::exp (-t / 0.15) * (std::sin (phase) + 0.5 * std::sin (2 * phase)
                                                                  + 0.25 * std::sin (3 * phase))));
        }
        return audio;
    }

    juce::AudioBuffer<float> noise (int numSamples)
    {
        // Seed 3 makes the noise identical on every run, so the -1 expectation is repeatable.
        juce::Random random (3);
        juce::AudioBuffer<float> audio (1, numSamples);
        for (int i = 0; i < numSamples; ++i)
            audio.setSample (0, i, random.nextFloat() * 2.0f - 1.0f);
        return audio;
    }
}

TEST (RootNoteDetector, ReadsNotesFromFileNames)
{
    // The table fixes precedence cases. With two note names the later one wins (B4 in the strings
    // name gives 71, C2 after Pad1 gives 36). An out-of-range name gives way to an earlier valid
    // one (G9 before C10 gives 127). A number after a note name leaves the note (piano_c4_127
    // gives 60). In Pad1, "d1" is read as 26.
    const struct
    {
        const char* name;
        int note;
    } cases[] = {
        { "Piano_C4", 60 }, { "Bb3", 58 }, { "Fs2", 42 }, { "Pad1", 26 }, { "Strings C3 legato B4", 71 },
        { "kick_036", 36 }, { "loop-200", -1 }, { "C10", -1 }, { "", -1 }, { "Snare", -1 }, { "Kick-Hard", -1 },
        { "Cs-1", 1 }, { "E#4", 65 }, { "BB3", 58 }, { "A0_1", 21 }, { "piano_c4_127", 60 }, { "hit.7", 7 },
        { "G9 then C10", 127 }, { "Pad1 C2", 36 }, { "Cb-1", 1 }, // no valid note; "-1" ends the name
    };
    for (const auto& c : cases)
        EXPECT_EQ (RootNoteDetector::noteFromFileName (c.name), c.note) << c.name;
}

TEST (RootNoteDetector, EstimatesThePitchOfTheSound)
{
    // Expected notes follow 69 + 12·log2(f/440) rounded: 1900 Hz gives 94.3, so 94; 2000 Hz gives
    // 95.2, so 95; 110 Hz gives 45; 55 Hz gives 33; 82.41 Hz gives 40.
    const struct
    {
        const char* sound;
        std::function<juce::AudioBuffer<float>()> make;
        double sampleRate;
        int note;
    } cases[] = {
        { "440 Hz sine", [] { return makeSine (440.0, 44100.0, 44100); }, 44100.0, 69 },
        { "440 Hz sine, stereo", [] { return makeSine (440.0, 48000.0, 48000, 0.3f, 2); }, 48000.0, 69 },
        { "1900 Hz tone", [] { return makeSine (1900.0, 44100.0, 44100); }, 44100.0, 94 },
        { "2000 Hz tone at the shortest lag", [] { return makeSine (2000.0, 44100.0, 44100); }, 44100.0, 95 },
        { "110 Hz sine", [] { return makeSine (110.0, 44100.0, 44100); }, 44100.0, 45 },
        { "decaying 55 Hz bass", [] { return decayingBass (55.0, 44100.0, 44100); }, 44100.0, 33 },
        { "decaying 82 Hz bass", [] { return decayingBass (82.41, 48000.0, 48000); }, 48000.0, 40 },
        { "2500 samples, read from the start", [] { return makeSine (440.0, 44100.0, 2500); }, 44100.0, 69 },
        { "30 Hz, below the range: no peak", [] { return makeSine (30.0, 44100.0, 44100); }, 44100.0, -1 },
        { "noise", [] { return noise (44100); }, 44100.0, -1 },
        { "silence", [] { return makeSine (440.0, 44100.0, 44100, 0.0f); }, 44100.0, -1 },
        { "2047 samples", [] { return makeSine (440.0, 44100.0, 2047); }, 44100.0, -1 },
        { "no sample rate", [] { return makeSine (440.0, 44100.0, 44100); }, 0.0, -1 },
        { "no channel", [] { return juce::AudioBuffer<float> (0, 44100); }, 44100.0, -1 },
    };
    // 2047 samples give -1 while 2500 give 69, so the estimator needs a length between the two; a
    // zero sample rate and a zero-channel buffer also give -1.
    for (const auto& c : cases)
        EXPECT_EQ (RootNoteDetector::estimateRootNote (c.make(), c.sampleRate), c.note) << c.sound;
}

TEST (RootNoteDetector, ReadsOnlyTheWindowItAnalysesOfAFile)
{
    TempFolder folder;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    // Three seconds at 48 kHz: the window from 30 ms on is what the estimate of the whole sound sees.
    const auto tone = makeSine (440.0, 48000.0, 3 * 48000, 0.5f, 2);
    const auto toneFile = folder.child ("tone.wav");
    // Written as 24-bit, so the file's samples differ slightly from the float buffer, yet the
    // detected note must still match the buffer estimate.
    testing_support::writeWav (toneFile, tone, 48000.0, 24);
    EXPECT_EQ (RootNoteDetector::detectRootNote (formats, toneFile), RootNoteDetector::estimateRootNote (tone, 48000.0));
    EXPECT_EQ (RootNoteDetector::detectRootNote (formats, toneFile), 69);

    // Four seconds of 64 channels at 768 kHz would be 786 MB of floats; the window is 8 MB.
    const auto wide = folder.child ("wide.wav");
    // The sparse WAV declares 64 channels at 768 kHz, far more data than the address-space cap set
    // next could hold as floats.
    testing_support::writeSparseWav (wide, 64, 768000, 64u * 2u * 768000u * 5u);
    // Caps the address space at 256 MiB (256 << 20 bytes), so detection passes only if it reads
    // about the analysis window and not the whole file.
    const testing_support::AddressSpaceLimit limit (256u << 20);
    ASSERT_TRUE (limit.applied);
    // Under the cap the call must return -1 rather than fail while reading.
    EXPECT_EQ (RootNoteDetector::detectRootNote (formats, wide), -1);
}
