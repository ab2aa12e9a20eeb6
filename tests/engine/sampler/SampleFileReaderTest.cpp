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

TEST_F (SampleFileReaderTest, OggVorbisDecodesToTheFramesItHoldsAsTheFrameworkDecodesThem)
{
    struct Case { int channels; double sampleRate; int frames; };
    const Case cases[] { { 1, 22050.0, 11025 }, { 2, 44100.0, 50000 }, { 6, 48000.0, 4800 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.channels);
        const auto file = folder.child ("tone" + juce::String (c.channels) + ".ogg");
        writeOgg (file, makeSine (441.0, c.sampleRate, c.frames, 0.5f, c.channels), c.sampleRate);
        const auto expected = readUngated (formats, file);

        // The format manager is not asked: the extension alone chooses the decoder.
        juce::AudioFormatManager noFormats;
        SampleFileReader gated (noFormats, file);
        auto* reader = gated.get();
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->lengthInSamples, c.frames);
        EXPECT_EQ (reader->sampleRate, c.sampleRate);
        ASSERT_EQ ((int) reader->numChannels, expected.getNumChannels());
        juce::AudioBuffer<float> audio (expected.getNumChannels(), c.frames);
        ASSERT_TRUE (reader->read (&audio, 0, c.frames, 0, true, true));
        for (int channel = 0; channel < c.channels; ++channel)
            for (int frame = 0; frame < juce::jmin (c.frames, expected.getNumSamples()); frame += 7)
                ASSERT_EQ (audio.getSample (channel, frame), expected.getSample (channel, frame)) << channel << " " << frame;
    }
}

TEST_F (SampleFileReaderTest, AnOggsClaimsMakeNobodyAllocateAndItsAudioStopsAtThirtySeconds)
{
    // A 3-second file that claims 64 channels at 768 kHz and a length of 2^31 frames on its last page.
    const auto bomb = folder.child ("bomb.ogg");
    writeOgg (bomb, makeSine (441.0, 8000.0, 24000, 0.5f), 8000.0);
    rewriteOggClaims (bomb, 64, 768000, 0x7fffffff);
    SampleFileReader gated (formats, bomb);
    ASSERT_NE (gated.get(), nullptr);
    EXPECT_EQ (gated.get()->numChannels, 64u);
    EXPECT_LE (gated.get()->lengthInSamples, 24000 + 2048);

    // Decoded audio that would take more than allowed is refused, and says so.
    SampleFileReader tight (formats, bomb, 1 << 20);
    EXPECT_EQ (tight.get(), nullptr);
    EXPECT_TRUE (tight.exceedsMaxDecodedBytes());

    const auto longFile = folder.child ("long.ogg");
    writeOgg (longFile, makeSine (441.0, 8000.0, 8000 * 31, 0.5f), 8000.0, 0);
    SampleFileReader capped (formats, longFile);
    ASSERT_NE (capped.get(), nullptr);
    EXPECT_EQ (capped.get()->lengthInSamples, 8000 * 30);
}
