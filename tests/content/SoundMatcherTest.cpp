/*
 * Checks that matchSoundToFile turns an audio file into synth parameters and a saved preset, and
 * that SoundAnalysis picks where its analysis frame starts. Test sounds are written as mono 44.1
 * kHz WAV files into a per-test temporary folder by writeSignal, which returns the full path the
 * processor is given. Each TEST_F gets a fresh processor. renderedPeak then prepares it, plays one
 * note from the first block and returns the peak, so a matched patch is checked by its output as
 * well as by its parameter values.
 */
#include "content/SoundAnalysis.h"
#include "engine/processor/AmbrelProcessor.h"
#include "platform/WholeFileWrite.h"
#include "support/OfflineRender.h"
#include "support/SampleFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
    // Folder of an installed drum kit. The real-sample test asserts that its files exist rather
    // than skipping when they are absent.
    const juce::File hydrogenKit ("/usr/share/hydrogen/data/drumkits/GMRockKit");

    // Builds a one-channel buffer by asking the callback for the value at each sample index from 0
    // to numSamples - 1.
    juce::AudioBuffer<float> makeSignal (int numSamples, const std::function<float (int)>& sample)
    {
        juce::AudioBuffer<float> audio (1, numSamples);
        for (int i = 0; i < numSamples; ++i)
            audio.setSample (0, i, sample (i));
        return audio;
    }

    // Reads the parameter's raw, unnormalised value by ID, as the matcher left it.
    float raw (AmbrelProcessor& processor, const char* id)
    {
        return processor.parameters.getRawParameterValue (id)->load();
    }

    class SoundMatcherTest : public ::testing::Test
    {
    protected:
        TempFolder folder { "ambrel-match" };
        AmbrelProcessor processor;

        juce::String writeSignal (const juce::String& name, const juce::AudioBuffer<float>& audio)
        {
            const auto file = folder.child (name);
            testing_support::writeWav (file, audio, 44100.0);
            return file.getFullPathName();
        }

        float renderedPeak (int note)
        {
            processor.prepareToPlay (44100.0, 512);
            // The note-on goes only into the block that starts at sample 0, at offset 0, so the
            // whole render is one held note of velocity 100.
            const auto result = testing_support::renderOffline (processor, 2, 44100, 512, [note] (juce::MidiBuffer& midi, int start, int)
            {
                if (start == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
            });
            // A non-finite sample anywhere would make the peak meaningless, so this is checked
            // before the peak is taken.
            EXPECT_TRUE (result.allFinite);
            return testing_support::peakOf (result.audio);
        }
    };

    TEST_F (SoundMatcherTest, FilesThatCannotBeReadChangeNothing)
    {
        const auto shortFile = writeSignal ("short.wav", makeSignal (300, [] (int i) { return std::sin (i * 0.1f); }));
        // Starts like a RIFF header but holds only text, so the file exists yet cannot be decoded
        // as audio.
        folder.child ("garbage.wav").replaceWithText ("RIFF but not really a wave file at all");
        const auto before = processor.parameters.copyState().toXmlString();
        // Covers a 300-sample file, an undecodable file, a missing file and a relative path. Each
        // must return an empty name and leave the whole parameter state, compared as XML,
        // unchanged.
        for (const auto& path : { shortFile, folder.child ("garbage.wav").getFullPathName(),
                                  folder.child ("missing.wav").getFullPathName(), juce::String ("relative.wav") })
        {
            EXPECT_EQ (processor.matchSoundToFile (path), "") << path;
            EXPECT_EQ (processor.parameters.copyState().toXmlString(), before) << path;
        }
        // No failed match may leave a Match preset behind in the presets folder.
        EXPECT_TRUE (PresetManager::getPresetsFolder().findChildFiles (juce::File::findFiles, false, "Match*").isEmpty());
    }

    TEST_F (SoundMatcherTest, ASustainedSineBecomesAResynthesisPatch)
    {
        const auto path = writeSignal ("Sine 440.wav", makeSignal (88200, [] (int i)
                                       { return 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 440.0f * i / 44100.0f); }));
        // The preset name is "Match - " followed by the file name without its extension.
        EXPECT_EQ (processor.matchSoundToFile (path), "Match - Sine 440");
        EXPECT_EQ (raw (processor, "MODE"), 0.0f);
        EXPECT_EQ (raw (processor, "OSC_WAVEFORM"), 7.0f);
        EXPECT_EQ (raw (processor, "OSC2_WAVEFORM"), 7.0f);
        EXPECT_EQ (raw (processor, "FILTER_ENV_AMT"), 0.0f);
        EXPECT_GT (raw (processor, "SUSTAIN"), 0.9f);
        EXPECT_FLOAT_EQ (raw (processor, "REVERB_MIX"), 0.18f);
        EXPECT_FALSE (processor.getHarmonics().empty());
        EXPECT_TRUE (PresetManager::getPresetsFolder().getChildFile ("Match - Sine 440.xml").existsAsFile());

        // The same file again gets the counter.
        EXPECT_EQ (processor.matchSoundToFile (path), "Match - Sine 440 (2)");
        // A repeated match returns the counted name and also makes it the current preset.
        EXPECT_EQ (processor.presetManager.currentPresetName.get(), "Match - Sine 440 (2)");

        // On a full disk the sound is still matched, and the caller learns that its preset was not written.
        Platform::setWriteCallForTests ([] (int, const void*, size_t) -> ssize_t { return 0; });
        // Starts as ok, so the error checked below can only come from matchSoundToFile filling it
        // in.
        auto saved = juce::Result::ok();
        EXPECT_EQ (processor.matchSoundToFile (path, &saved), "Match - Sine 440 (3)");
        // Restores the real write call, so later writes in this process reach the disk again.
        Platform::setWriteCallForTests ({});
        EXPECT_EQ (saved.getErrorMessage(), "the disk is full");
        // The preset file is absent, yet the parameters still hold the matched sound.
        EXPECT_FALSE (PresetManager::getPresetsFolder().getChildFile ("Match - Sine 440 (3).xml").exists());
        EXPECT_EQ (raw (processor, "OSC_WAVEFORM"), 7.0f);
    }

    TEST_F (SoundMatcherTest, NoisePlucksAndSilenceGetTheirShapes)
    {
        // A fixed seed gives the same noise, and so the same matched parameters, on every run.
        juce::Random random (3);
        const auto noise = writeSignal ("noise.wav", makeSignal (44100, [&] (int) { return random.nextFloat() * 2.0f - 1.0f; }));
        processor.matchSoundToFile (noise);
        EXPECT_NE (raw (processor, "OSC_WAVEFORM"), 7.0f);
        EXPECT_GT (raw (processor, "NOISE_LEVEL"), 0.2f);

        // A 220 Hz tone that falls by a factor of e every 2000 samples, about 45 ms at 44.1 kHz,
        // so it dies away like a pluck.
        const auto pluck = writeSignal ("pluck.wav", makeSignal (44100, [] (int i)
                                        { return std::exp (-i / 2000.0f) * std::sin (2.0f * juce::MathConstants<float>::pi * 220.0f * i / 44100.0f); }));
        processor.matchSoundToFile (pluck);
        EXPECT_LE (raw (processor, "SUSTAIN"), 0.08f);
        EXPECT_FLOAT_EQ (raw (processor, "RELEASE"), 0.25f);
        EXPECT_EQ (raw (processor, "FILT_SUSTAIN"), 0.0f);

        // An installed silent sample. It must still give a named preset with finite parameters and
        // a gain between 0.05 and 0.9.
        const auto silence = juce::File ("/usr/share/hydrogen/data/emptySample.wav");
        ASSERT_TRUE (silence.existsAsFile());
        EXPECT_EQ (processor.matchSoundToFile (silence.getFullPathName()), "Match - emptySample");
        EXPECT_EQ (raw (processor, "OSC_WAVEFORM"), 0.0f);
        EXPECT_FLOAT_EQ (raw (processor, "ATTACK"), 0.001f);
        EXPECT_EQ (raw (processor, "SUSTAIN"), 0.0f);
        EXPECT_FLOAT_EQ (raw (processor, "RELEASE"), 0.25f);
        for (const auto* id : { "GAIN", "FILTER_CUTOFF", "NOISE_LEVEL", "ATTACK", "DECAY" })
            EXPECT_TRUE (std::isfinite (raw (processor, id))) << id;
        EXPECT_GE (raw (processor, "GAIN"), 0.05f);
        EXPECT_LE (raw (processor, "GAIN"), 0.9f);
    }

    // A 1.0 spike on a quiet 0.01-amplitude sine marks where the peak is.
    TEST (SoundAnalysisFrame, StartsAtThePeakUnlessTooFewSamplesFollow)
    {
        const auto spikeAt = [] (int length, int peak)
        {
            return makeSignal (length, [peak] (int i) { return i == peak ? 1.0f : 0.01f * std::sin (i * 0.05f); });
        };
        // Peak at 1000 with 39000 samples after it, so the frame starts at the peak.
        EXPECT_EQ (SoundAnalysis::analyse (spikeAt (40000, 1000), 44100.0).frameStart, 1000);
        // Peak at 18000 leaves only 2000 samples after it, so the frame is moved back to 20000 -
        // 8192 = 11808 and ends flush with the buffer.
        EXPECT_EQ (SoundAnalysis::analyse (spikeAt (20000, 18000), 44100.0).frameStart, 20000 - 8192);
        // 5000 samples are fewer than 8192, so the frame starts at 0.
        EXPECT_EQ (SoundAnalysis::analyse (spikeAt (5000, 4000), 44100.0).frameStart, 0);
    }

    TEST_F (SoundMatcherTest, RealDrumAndPitchedSamplesGiveAudiblePatches)
    {
        // After each match, note 48 is rendered; a peak above 0.01 shows that the patch made from
        // a real sample is audible.
        for (const auto* name : { "Kick-Hard.wav", "Bell-Med.wav" })
        {
            const auto file = hydrogenKit.getChildFile (name);
            ASSERT_TRUE (file.existsAsFile()) << name;
            EXPECT_TRUE (processor.matchSoundToFile (file.getFullPathName()).startsWith ("Match - ")) << name;
            EXPECT_GT (renderedPeak (48), 0.01f) << name;
        }
    }
}
