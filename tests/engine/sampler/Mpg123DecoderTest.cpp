/*
 * Tests Mpg123Decoder through decodeAll, which opens it on a CountingStream over encoded bytes and
 * drains it in blocks of 1,000 frames. decodeAll records the channels, the rate, the last return
 * value, the audio and how many bytes were read. Files encoded from two tones check pitch and
 * length across four rates and both channel counts. Other cases feed lying encoder tags, cut or
 * junk-filled streams, a format change in mid-stream and six decoders at once. Each must end
 * cleanly, stop short of reading through the junk and yield only finite samples.
 */
#include "engine/sampler/Mpg123Decoder.h"
#include "support/CaseNames.h"
#include "support/Mp3Fixtures.h"
#include "support/SampleFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace testing_support;

namespace
{
    // The sample count of one MP3 frame, used as the tolerance on decoded lengths.
    constexpr int mp3FrameLength = 1152;
    constexpr double leftHz = 441.0, rightHz = 662.0;

    // Counts the bytes the decoder reads, to show how far a stream was scanned.
    class CountingStream : public juce::InputStream
    {
    public:
        // bytes is declared before stream, so it is built first, and the MemoryInputStream then
        // refers to it without copying.
        explicit CountingStream (juce::MemoryBlock content) : bytes (std::move (content)), stream (bytes, false) {}

        juce::int64 getTotalLength() override { return stream.getTotalLength(); }
        bool isExhausted() override { return stream.isExhausted(); }
        juce::int64 getPosition() override { return stream.getPosition(); }
        bool setPosition (juce::int64 position) override { return stream.setPosition (position); }
        int read (void* destination, int maxBytes) override
        {
            const auto got = stream.read (destination, maxBytes);
            // Only the bytes actually delivered are counted, not the amount asked for.
            bytesRead += got;
            return got;
        }

        juce::int64 bytesRead = 0;

    private:
        juce::MemoryBlock bytes;
        juce::MemoryInputStream stream;
    };

    struct Decoded
    {
        bool opened = false;
        int channels = 0;
        double sampleRate = 0.0;
        int lastResult = 0; // what the last call returned: 0 at the end, -1 when broken
        juce::AudioBuffer<float> audio;
        juce::int64 bytesRead = 0;
    };

    // Decodes the bytes to their end as a loader would, growing the buffer as frames arrive; gives up at
    // maxFrames so that a decoder that never ends fails the test instead of hanging it.
    Decoded decodeAll (const juce::MemoryBlock& bytes, int maxFrames = 10 * 48000)
    {
        // The decoder takes ownership of the stream; the raw pointer stays usable for reading
        // bytesRead while the decoder lives, which is to the end of this function.
        auto counting = std::make_unique<CountingStream> (bytes);
        auto* stream = counting.get();
        Decoded result;
        auto decoder = Mpg123Decoder::open (std::move (counting));
        // A refused stream leaves opened false and the buffer empty.
        if (decoder == nullptr)
            return result;
        result.opened = true;
        result.channels = decoder->getNumChannels();
        result.sampleRate = decoder->getSampleRate();

        constexpr int block = 1000;
        int frames = 0;
        juce::AudioBuffer<float> audio (result.channels, block);
        do
        {
            // Growing with existing content kept leaves room for one more block after the frames
            // so far: returns of 1000, 1000, 300 and then 0 size it to 1000, 2000, 3000 and 3300,
            // and the trim below leaves 2300.
            audio.setSize (result.channels, frames + block, true);
            const auto destination = audio.getArrayOfWritePointers();
            // The pointers move past the frames already held, so each block lands after the last.
            std::vector<float*> offset (destination, destination + result.channels);
            for (auto& channel : offset)
                channel += frames;
            result.lastResult = decoder->decode (offset.data(), block);
            // A negative return adds nothing but still ends the loop.
            frames += juce::jmax (0, result.lastResult);
        } while (result.lastResult > 0 && frames < maxFrames);

        audio.setSize (result.channels, frames, true);
        result.audio = std::move (audio);
        result.bytesRead = stream->bytesRead;
        return result;
    }

    // Any NaN or infinity on any channel makes it false.
    bool allFinite (const juce::AudioBuffer<float>& audio)
    {
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                if (! std::isfinite (audio.getSample (channel, i)))
                    return false;
        return true;
    }

    juce::MemoryBlock load (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    // A sine on each channel, a different pitch on the right, so a swap or a mix shows.
    juce::AudioBuffer<float> twoTones (int channels, int rate, int frames)
    {
        // 441 Hz on every channel, then the right one is replaced with 662 Hz; mono keeps only 441
        // Hz.
        auto audio = makeSine (leftHz, rate, frames, 0.5f, channels);
        if (channels == 2)
            audio.copyFrom (1, 0, makeSine (rightHz, rate, frames, 0.5f), 0, 0, frames);
        return audio;
    }

    juce::MemoryBlock encode (const TempFolder& folder, const juce::AudioBuffer<float>& audio, int rate,
                              const juce::String& name = "tone")
    {
        // Each name gives its own file in the folder, so two encodings in one test need different
        // names.
        const auto file = folder.child (name + ".mp3");
        writeMp3 (file, audio, rate);
        return load (file);
    }

    struct NormalFile
    {
        int rate;
        int channels;
    };

    class Mpg123DecoderNormalFileTest : public ::testing::TestWithParam<NormalFile>
    {
    protected:
        TempFolder folder;
    };
}

TEST_P (Mpg123DecoderNormalFileTest, DecodesAtPitchAndAtTheEncodedLength)
{
    const auto [rate, channels] = GetParam();
    // Half a second, for example 11,025 frames at 22050 Hz.
    const auto length = rate / 2;
    const auto decoded = decodeAll (encode (folder, twoTones (channels, rate, length), rate));

    ASSERT_TRUE (decoded.opened);
    EXPECT_EQ (decoded.lastResult, 0);
    EXPECT_EQ (decoded.channels, channels);
    EXPECT_EQ (decoded.sampleRate, (double) rate);
    // Encoder padding may shift the length by up to one frame.
    EXPECT_NEAR (decoded.audio.getNumSamples(), length, mp3FrameLength);
    // Ensures enough audio for the measured stretch that starts at length / 8.
    ASSERT_GE (decoded.audio.getNumSamples(), length / 2);
    for (int channel = 0; channel < channels; ++channel)
    {
        const auto hz = channel == 0 ? leftHz : rightHz;
        // A tolerance of 0.2%, about 0.88 Hz at 441 Hz; each channel must show its own tone, so a
        // swap or a mix fails.
        EXPECT_NEAR (measureFrequency (decoded.audio, channel, length / 8, length / 4, rate), hz, hz * 0.002) << "channel " << channel;
    }
}

// Names such as Mono22050 or Stereo48000.
INSTANTIATE_TEST_SUITE_P (RatesAndChannels, Mpg123DecoderNormalFileTest,
                          ::testing::Values (NormalFile { 22050, 1 }, NormalFile { 22050, 2 }, NormalFile { 32000, 1 },
                                             NormalFile { 32000, 2 }, NormalFile { 44100, 1 }, NormalFile { 44100, 2 },
                                             NormalFile { 48000, 1 }, NormalFile { 48000, 2 }),
                          [] (const ::testing::TestParamInfo<NormalFile>& test)
                          { return (test.param.channels == 1 ? "Mono" : "Stereo") + std::to_string (test.param.rate); });

TEST (Mpg123DecoderTest, AnEncoderTagClaimingFramesTheStreamLacksDoesNotLengthenIt)
{
    TempFolder folder;
    const auto length = 20000;
    const auto file = folder.child ("claims.mp3");
    writeMp3 (file, twoTones (2, 44100, length), 44100);

    // Claims range from the largest positive 32-bit count down to 100,000, all beyond the 20,000
    // frames encoded.
    for (const auto claim : { 0x7fffffffu, 0x00ffffffu, 100000u })
    {
        SCOPED_TRACE (juce::String::toHexString ((juce::int64) claim));
        // Each round rewrites the same file, so each claim replaces the one before it.
        claimMp3Frames (file, claim);
        const auto decoded = decodeAll (load (file));
        ASSERT_TRUE (decoded.opened);
        // The stream must still end normally with 0, not fail.
        EXPECT_EQ (decoded.lastResult, 0);
        EXPECT_NEAR (decoded.audio.getNumSamples(), length, mp3FrameLength);
    }
}

TEST (Mpg123DecoderTest, BrokenStreamsAreRefusedOrEndWithoutScanningOnThroughJunk)
{
    TempFolder folder;
    const auto tone = encode (folder, twoTones (2, 44100, 44100), 44100);

    constexpr size_t megabyte = 1 << 20;
    juce::MemoryBlock junk (4 * megabyte);
    // A fixed seed gives the same junk on every run.
    juce::Random (36).fillBitsRandomly (junk.getData(), junk.getSize());
    // Free-format frame headers, back to back: each sends the library looking ahead for the next to learn
    // its frame size, and none gives a frame.
    const auto falseSyncs = [] (size_t size)
    {
        juce::MemoryBlock bytes (size);
        constexpr unsigned char header[] = { 0xff, 0xfb, 0x00, 0x00 };
        for (size_t i = 0; i < size; ++i)
            bytes[i] = (char) header[i % 4];
        return bytes;
    };
    const auto join = [] (juce::MemoryBlock first, const juce::MemoryBlock& second)
    {
        first.append (second.getData(), second.getSize());
        return first;
    };
    // Copies the first size bytes into a new block.
    const auto first = [] (const juce::MemoryBlock& bytes, size_t size) { return juce::MemoryBlock (bytes.getData(), size); };

    const auto istereo = intensityStereoMp3();
    // Checks the fixture's size, so a changed fixture shows here first.
    ASSERT_EQ (istereo.getSize(), 628u);

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        bool mayHoldAudio; // frames up to the fault may be decoded; otherwise none
    };
    const std::vector<Case> cases {
        { "intensity-stereo frames that once made the decoder write past its buffer", istereo, true },
        { "the first 300 bytes of an MP3", first (tone, 300), false },
        { "an MP3 cut in the middle of a frame", first (tone, tone.getSize() / 2 + 77), true },
        { "4 MB of random bytes", junk, false },
        { "4 MB of false frame starts", falseSyncs (4 * megabyte), false },
        { "an MP3 and 4 MB of random bytes", join (tone, junk), true },
        { "an MP3 and 4 MB of false frame starts", join (tone, falseSyncs (4 * megabyte)), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto decoded = decodeAll (c.bytes);
        const auto frames = decoded.audio.getNumSamples();
        if (c.mayHoldAudio)
            EXPECT_LE (frames, 44100 + 2 * mp3FrameLength);
        else
            EXPECT_TRUE (! decoded.opened || frames == 0);
        // Read no further than the audio found justifies, never through the whole file.
        EXPECT_LE (decoded.bytesRead, (juce::int64) (tone.getSize() + 2 * megabyte));
        // Even a broken stream must give only finite samples.
        EXPECT_TRUE (allFinite (decoded.audio));
    }
}

TEST (Mpg123DecoderTest, ARateOrChannelChangeInTheMiddleEndsTheStreamThere)
{
    TempFolder folder;
    // One second of stereo at 44,100 Hz, followed by half a second of mono at 22,050 Hz.
    auto bytes = encode (folder, twoTones (2, 44100, 44100), 44100);
    const auto other = encode (folder, twoTones (1, 22050, 22050), 22050, "other");
    bytes.append (other.getData(), other.getSize());

    const auto decoded = decodeAll (bytes);
    ASSERT_TRUE (decoded.opened);
    // The change ends the stream with 0, as a normal end would, not with -1.
    EXPECT_EQ (decoded.lastResult, 0);
    // Only the first part's 44,100 frames come out, within two MP3 frames.
    EXPECT_NEAR (decoded.audio.getNumSamples(), 44100, 2 * mp3FrameLength);
}

TEST (Mpg123DecoderTest, DecodersOnSeveralThreadsAtOnceEachDecodeTheirStream)
{
    TempFolder folder;
    const auto bytes = encode (folder, twoTones (2, 44100, 44100), 44100);
    // A single decode on this thread gives the reference.
    const auto expected = decodeAll (bytes);
    ASSERT_EQ (expected.lastResult, 0);

    // results is sized before any thread starts, so each reference captured below stays valid, and
    // each thread writes only its own element.
    std::vector<Decoded> results (6);
    std::vector<std::thread> threads;
    for (auto& result : results)
        threads.emplace_back ([&result, &bytes] { result = decodeAll (bytes); });
    for (auto& thread : threads)
        thread.join();

    for (const auto& result : results)
    {
        ASSERT_EQ (result.audio.getNumSamples(), expected.audio.getNumSamples());
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ (std::memcmp (result.audio.getReadPointer (channel), expected.audio.getReadPointer (channel),
                                    (size_t) expected.audio.getNumSamples() * sizeof (float)), 0);
    }
}
