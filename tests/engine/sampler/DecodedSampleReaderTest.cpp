/*
 * Drives DecodedSampleReader::decode with a scripted decoder. CountingDecoder hands out frames of
 * known values in fixed-size pieces and then ends, fails or never stops. decode drains the decoder
 * into a reader held in memory, or it returns null and reports why through its Refusal argument.
 * The tests check that the frames kept are exact and that reads from an arbitrary start match and
 * run on into silence. They also check that the frame cap and the byte cap each stop an endless
 * stream.
 */
#include "engine/sampler/DecodedSampleReader.h"

#include <gtest/gtest.h>

namespace
{
    // A stream that decodes to the given frames, each channel's frame n worth n + channel / 100, then
    // ends, fails or goes on for ever.
    class CountingDecoder final : public CompressedSampleDecoder
    {
    public:
        // ends returns 0 after the last frame, breaks returns -1 there, and never ignores the
        // frame count altogether.
        enum class End { ends, breaks, never };

        CountingDecoder (int channelCount, juce::int64 frameCount, End endToUse, int framesPerCall)
            : channels (channelCount), frames (frameCount), end (endToUse), perCall (framesPerCall) {}

        int getNumChannels() const noexcept override { return channels; }
        double getSampleRate() const noexcept override { return 8000.0; }

        // Each call gives at most the smaller of maxFrames and perCall, and a stream with an end
        // also stops at the frames left: with 1,000 frames and 777 per call, calls return 777,
        // 223, then 0 or -1.
        int decode (float* const* destination, int maxFrames) override
        {
            if (position >= frames && end != End::never)
                return end == End::ends ? 0 : -1;
            const auto left = end == End::never ? (juce::int64) perCall : frames - position;
            const auto count = (int) juce::jmin ((juce::int64) juce::jmin (maxFrames, perCall), left);
            for (int i = 0; i < count; ++i, ++position)
                for (int c = 0; c < channels; ++c)
                    destination[c][i] = (float) (position % 100000) + (float) c / 100.0f;
            return count;
        }

    private:
        int channels;
        juce::int64 frames, position = 0;
        End end;
        int perCall;
    };

    using Refusal = DecodedSampleReader::Refusal;
    // 2^30, so large that neither cap it is given to can end a stream in these cases.
    constexpr juce::int64 plenty = juce::int64 (1) << 30;
}

TEST (DecodedSampleReaderTest, HoldsExactlyWhatTheStreamDecodedTo)
{
    // Lengths around the reader's blocks, delivered in pieces that do not divide them.
    for (const auto frames : { 1, 999, 32767, 32768, 32769, 100000 })
    {
        SCOPED_TRACE (frames);
        // Three channels at 777 frames per call, a piece size that divides none of the lengths.
        CountingDecoder decoder (3, frames, CountingDecoder::End::ends, 777);
        auto refusal = Refusal::none;
        const auto reader = DecodedSampleReader::decode (decoder, plenty, plenty, refusal);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->lengthInSamples, frames);
        EXPECT_EQ (reader->numChannels, 3u);
        EXPECT_EQ (reader->sampleRate, 8000.0);

        // Read back from an odd start across block boundaries, and past the end (silence).
        const auto start = frames / 3;
        juce::AudioBuffer<float> audio (3, (int) (frames - start) + 10);
        ASSERT_TRUE (reader->read (&audio, 0, audio.getNumSamples(), start, true, true));
        // The stride 1 + n / 7 grows with n, so long streams are checked sparsely.
        for (juce::int64 n = start; n < frames; n += 1 + n / 7)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ (audio.getSample (c, (int) (n - start)), (float) n + (float) c / 100.0f) << n << " " << c;
        // The last sample lies past the stream's end, so it must read as silence.
        EXPECT_EQ (audio.getSample (2, audio.getNumSamples() - 1), 0.0f);
    }
}

TEST (DecodedSampleReaderTest, ABombStopsAtTheFrameCapOrTheMemoryItMayTake)
{
    struct Case
    {
        const char* what;
        int channels;
        CountingDecoder::End end;
        // maxFrames and maxBytes are the caps passed to decode; expectedFrames is 0 where no
        // reader should come back.
        juce::int64 maxFrames, maxBytes, expectedFrames;
        Refusal expectedRefusal;
    };
    const Case cases[] {
        { "a stream without end, capped at the frames asked for", 2, CountingDecoder::End::never, 240000, plenty, 240000, Refusal::none },
        { "64 channels without end, beyond the memory allowed", 64, CountingDecoder::End::never, plenty, 64 << 20, 0, Refusal::tooManyBytes },
        { "a stream that breaks after some audio", 2, CountingDecoder::End::breaks, plenty, plenty, 0, Refusal::unreadable },
        { "a stream of no audio", 2, CountingDecoder::End::ends, plenty, plenty, 0, Refusal::unreadable },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A stream that ends has no frames at all, the others 5,000 (which the endless one
        // ignores), at up to 4,096 per call.
        CountingDecoder decoder (c.channels, c.end == CountingDecoder::End::ends ? 0 : 5000, c.end, 4096);
        auto refusal = Refusal::none;
        const auto reader = DecodedSampleReader::decode (decoder, c.maxFrames, c.maxBytes, refusal);
        // Audio decoded before a failure is not kept: the breaking stream gives no reader and the
        // refusal unreadable, just as a stream of no audio does.
        EXPECT_EQ (refusal, c.expectedRefusal);
        // A missing reader counts as 0 frames, so a refusal and a kept length are checked in one
        // line.
        EXPECT_EQ (reader == nullptr ? 0 : reader->lengthInSamples, c.expectedFrames);
    }
}
