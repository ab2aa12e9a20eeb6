#include "engine/sampler/SampleFileReader.h"
#include "support/SampleFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using namespace testing_support;

namespace
{
    // What the framework's reader alone makes of a file, every frame of it.
    juce::AudioBuffer<float> readUngated (juce::AudioFormatManager& formats, const juce::File& file)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        if (reader == nullptr)
            return {};
        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        return audio;
    }

    class SampleFileReaderTest : public ::testing::Test
    {
    protected:
        SampleFileReaderTest() { formats.registerBasicFormats(); }

        juce::AudioFormatManager formats;
        TempFolder folder;
    };
}

TEST_F (SampleFileReaderTest, EveryWidthOfWavAiffAndFlacReadsBitForBitAsTheFrameworkReadsIt)
{
    // A sine on one channel and a ramp on the other: every frame differs from its neighbours.
    auto audio = makeSine (441.0, 44100.0, 5000, 0.7f, 2);
    const auto ramp = makeRamp (5000);
    audio.copyFrom (1, 0, ramp, 0, 0, 5000);

    struct Case
    {
        const char* extension;
        int bits;
        std::function<void (const juce::File&)> write;
    };
    std::vector<Case> cases;
    // The metadata chunks the writers make (loops, cues, labels, broadcast text) pass too.
    for (const auto bits : { 8, 16, 24, 32 })
    {
        cases.push_back ({ ".wav", bits, [&, bits] (const juce::File& f) { writeWav (f, audio, 44100.0, bits); } });
        cases.push_back ({ ".wav", bits, [&, bits] (const juce::File& f) { writeWav (f, audio, 44100.0, bits, loopAndCueMetadata()); } });
    }
    for (const auto bits : { 8, 16, 24 })
    {
        cases.push_back ({ ".aiff", bits, [&, bits] (const juce::File& f) { writeAiff (f, audio, 44100.0, bits); } });
        cases.push_back ({ ".aif", bits, [&, bits] (const juce::File& f) { writeAiff (f, audio, 44100.0, bits, loopAndCueMetadata()); } });
    }
    for (const auto bits : { 16, 24 })
        cases.push_back ({ ".flac", bits, [&, bits] (const juce::File& f) { writeFlac (f, audio, 44100.0, bits); } });

    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (juce::String (c.bits) + "-bit " + c.extension + " case " + juce::String (i));
        const auto file = folder.child ("case" + juce::String (i) + c.extension);
        c.write (file);

        const auto expected = readUngated (formats, file);
        ASSERT_EQ (expected.getNumSamples(), 5000);
        SampleFileReader gated (formats, file);
        ASSERT_NE (gated.get(), nullptr);
        ASSERT_EQ (gated.get()->lengthInSamples, 5000);
        juce::AudioBuffer<float> got (2, 5000);
        ASSERT_TRUE (gated.get()->read (&got, 0, 5000, 0, true, true));
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ (std::memcmp (got.getReadPointer (channel), expected.getReadPointer (channel), 5000 * sizeof (float)), 0);
        EXPECT_FALSE (gated.isTruncated());
    }
}

TEST_F (SampleFileReaderTest, HostileFilesAreRefusedBeforeAnyReaderSeesThem)
{
    for (const auto& sample : hostileSamples())
    {
        SCOPED_TRACE (sample.what);
        const auto file = writeHostileSample (sample, folder.get());
        EXPECT_EQ (SampleFileReader (formats, file).get(), nullptr);
    }

    // Opening a FIFO would wait for a writer that never comes.
    const auto fifo = folder.child ("pipe.wav");
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (SampleFileReader (formats, fifo).get(), nullptr);
}
