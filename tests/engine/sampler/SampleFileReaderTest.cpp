#include "engine/sampler/SampleFileReader.h"
#include "support/SampleFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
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

    // Each channel count's speakers as Vorbis orders them and as WAV does: Vorbis puts the centre between
    // the fronts and the LFE last, WAV puts the centre and the LFE after the fronts.
    struct SpeakerOrder
    {
        int channels;
        const char* vorbis;
        const char* wav;
    };
    const SpeakerOrder speakerOrders[] {
        { 3, "L C R", "L R C" },
        { 4, "FL FR RL RR", "FL FR RL RR" },
        { 5, "FL C FR RL RR", "FL FR C RL RR" },
        { 6, "FL C FR RL RR LFE", "FL FR C LFE RL RR" },
        { 7, "FL C FR SL SR RC LFE", "FL FR C LFE RC SL SR" },
        { 8, "FL C FR SL SR RL RR LFE", "FL FR C LFE RL RR SL SR" },
    };

    // The Vorbis channel that holds the speaker of a WAV channel; counts the table leaves out keep their order.
    int vorbisChannelOf (int channels, int wavChannel)
    {
        for (const auto& order : speakerOrders)
            if (order.channels == channels)
                return juce::StringArray::fromTokens (order.vorbis, false)
                    .indexOf (juce::StringArray::fromTokens (order.wav, false)[wavChannel]);
        return wavChannel;
    }

    // Which of the tones is loudest in the channel.
    int loudestTone (const juce::AudioBuffer<float>& audio, int channel, const std::vector<double>& tones, double rate)
    {
        std::vector<double> amplitudes;
        for (const auto hz : tones)
            amplitudes.push_back (amplitudeAt (audio.getReadPointer (channel, 1000), audio.getNumSamples() - 2000, hz, rate));
        return (int) (std::max_element (amplitudes.begin(), amplitudes.end()) - amplitudes.begin());
    }

    juce::AudioBuffer<float> readAll (SampleFileReader& gated)
    {
        auto* reader = gated.get();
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
                ASSERT_EQ (audio.getSample (channel, frame), expected.getSample (vorbisChannelOf (c.channels, channel), frame))
                    << channel << " " << frame;
    }
}

// The voice plays channels 0 and 1 as left and right: a surround Ogg's speakers come on the channels a
// WAV of the same sound has them on, front right on channel 1 from either.
TEST_F (SampleFileReaderTest, EachSpeakerOfASurroundOggComesOnItsChannelInAWav)
{
    constexpr double rate = 48000.0;
    constexpr int frames = 9600;
    for (const auto& order : speakerOrders)
    {
        SCOPED_TRACE (order.wav);
        // A tone of its own on each speaker, a low one on the LFE, which the encoder keeps to the bass.
        const auto speakers = juce::StringArray::fromTokens (order.wav, false);
        std::vector<double> tones;
        juce::AudioBuffer<float> wavOrder (order.channels, frames), vorbisOrder (order.channels, frames);
        for (int channel = 0; channel < order.channels; ++channel)
        {
            tones.push_back (speakers[channel] == "LFE" ? 80.0 : 250.0 + 125.0 * channel);
            wavOrder.copyFrom (channel, 0, makeSine (tones.back(), rate, frames, 0.4f), 0, 0, frames);
            vorbisOrder.copyFrom (vorbisChannelOf (order.channels, channel), 0, wavOrder, channel, 0, frames);
        }
        const auto wav = folder.child ("speakers" + juce::String (order.channels) + ".wav");
        const auto ogg = folder.child ("speakers" + juce::String (order.channels) + ".ogg");
        writeWav (wav, wavOrder, rate);
        writeOgg (ogg, vorbisOrder, rate);

        SampleFileReader fromWav (formats, wav), fromOgg (formats, ogg);
        const auto wavAudio = readAll (fromWav), oggAudio = readAll (fromOgg);
        ASSERT_EQ (oggAudio.getNumChannels(), order.channels);
        ASSERT_EQ (wavAudio.getNumChannels(), order.channels);
        for (int channel = 0; channel < order.channels; ++channel)
        {
            EXPECT_EQ (loudestTone (wavAudio, channel, tones, rate), channel);
            EXPECT_EQ (loudestTone (oggAudio, channel, tones, rate), channel) << "channel " << channel;
        }
    }
}

// A chain of links of one format is one sound; a link of other channels or another rate is another sound
// spliced on, and the sample is the first. ".oga" is Ogg audio's own extension.
TEST_F (SampleFileReaderTest, OggChainsAndTheOgaExtension)
{
    struct Link { int channels; double rate; int frames; double hz; };
    struct Case
    {
        const char* what;
        const char* extension;
        std::vector<Link> links;
        int channels;
        double rate;
        int frames;
    };
    const Case cases[] {
        { "one format throughout", ".ogg", { { 1, 44100.0, 22050, 441.0 }, { 1, 44100.0, 11025, 662.0 } }, 1, 44100.0, 33075 },
        { "44.1 kHz mono, then 22.05 kHz stereo", ".ogg", { { 1, 44100.0, 22050, 441.0 }, { 2, 22050.0, 11025, 662.0 } }, 1, 44100.0, 22050 },
        { "stereo, then mono at one rate", ".ogg", { { 2, 48000.0, 24000, 441.0 }, { 1, 48000.0, 24000, 662.0 } }, 2, 48000.0, 24000 },
        { "a plain file named .oga", ".oga", { { 2, 48000.0, 24000, 441.0 } }, 2, 48000.0, 24000 },
        { "a plain file named .OGA", ".OGA", { { 1, 22050.0, 11025, 441.0 } }, 1, 22050.0, 11025 },
    };
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.what);
        juce::MemoryBlock chain;
        for (size_t l = 0; l < c.links.size(); ++l)
        {
            const auto& link = c.links[l];
            const auto part = folder.child ("link" + juce::String (i) + "-" + juce::String (l) + ".ogg");
            writeOgg (part, makeSine (link.hz, link.rate, link.frames, 0.5f, link.channels), link.rate);
            juce::MemoryBlock bytes;
            part.loadFileAsData (bytes);
            chain.append (bytes.getData(), bytes.getSize());
        }
        const auto file = folder.child ("chain" + juce::String (i) + c.extension);
        file.replaceWithData (chain.getData(), chain.getSize());

        SampleFileReader gated (formats, file);
        const auto audio = readAll (gated);
        ASSERT_NE (gated.get(), nullptr);
        EXPECT_EQ (audio.getNumChannels(), c.channels);
        EXPECT_EQ (gated.get()->sampleRate, c.rate);
        EXPECT_EQ (audio.getNumSamples(), c.frames);
        // The first link's tone leads, and the last link kept is what ends the sound.
        const auto& first = c.links.front();
        EXPECT_NEAR (measureFrequency (audio, 0, 1000, first.frames - 2000, c.rate), first.hz, 1.0);
        const auto& last = c.frames > first.frames ? c.links.back() : first;
        EXPECT_NEAR (measureFrequency (audio, 0, c.frames - last.frames + 1000, last.frames - 2000, c.rate), last.hz, 1.0);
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
