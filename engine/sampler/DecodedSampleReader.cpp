/*
 * Decodes a compressed stream entirely into memory, in blocks of blockFrames frames per channel,
 * and serves it as a 32-bit float AudioFormatReader. decode bounds both the frame count and the
 * bytes it allocates before any audio is kept. readSamples copies from whichever blocks a request
 * spans.
 */
#include "engine/sampler/DecodedSampleReader.h"

namespace
{
    // With 2 channels, a block takes 32768 × 2 × 4 = 262144 bytes.
    constexpr int blockFrames = 1 << 15;
}

DecodedSampleReader::DecodedSampleReader (int channels, double rate) : juce::AudioFormatReader (nullptr, "Decoded")
{
    numChannels = (unsigned int) channels;
    sampleRate = rate;
    bitsPerSample = 32;
    usesFloatingPointData = true;
}

std::unique_ptr<DecodedSampleReader> DecodedSampleReader::decode (CompressedSampleDecoder& decoder, juce::int64 maxFrames,
                                                                  juce::int64 maxBytes, Refusal& refusal)
{
    std::unique_ptr<DecodedSampleReader> reader (new DecodedSampleReader (decoder.getNumChannels(), decoder.getSampleRate()));
    const auto blockBytes = (juce::int64) blockFrames * decoder.getNumChannels() * (juce::int64) sizeof (float);
    refusal = Refusal::none;

    juce::HeapBlock<float*> destination ((size_t) decoder.getNumChannels());
    juce::int64 frames = 0;
    for (auto last = false; ! last && frames < maxFrames;)
    {
        // Each block is allowed only once the audio already decoded has filled the ones before.
        if ((juce::int64) (reader->blocks.size() + 1) * blockBytes > maxBytes)
        {
            refusal = Refusal::tooManyBytes;
            break;
        }
        // A stream whose length is a whole number of blocks still allocates one more block, which
        // decodes 0 frames and ends the loop. So 65536 frames need room for 3 blocks.
        auto& block = reader->blocks.emplace_back (decoder.getNumChannels(), blockFrames);
        // Reaching maxFrames ends the loop without a refusal, and the audio is cut there.
        const auto wanted = (int) juce::jmin ((juce::int64) blockFrames, maxFrames - frames);
        int filled = 0;
        while (filled < wanted)
        {
            for (int c = 0; c < decoder.getNumChannels(); ++c)
                destination[c] = block.getWritePointer (c, filled);
            const auto got = decoder.decode (destination.get(), wanted - filled);
            // A broken stream ends the block, and through the refusal all audio decoded so far is
            // discarded.
            if (got < 0)
                refusal = Refusal::unreadable;
            if (got <= 0)
                break;
            filled += got;
        }
        frames += filled;
        last = filled < wanted;
    }

    if (refusal == Refusal::none && frames == 0)
        refusal = Refusal::unreadable;
    if (refusal != Refusal::none)
        return nullptr;
    reader->lengthInSamples = frames;
    return reader;
}

bool DecodedSampleReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                       juce::int64 startSampleInFile, int numSamples)
{
    // This zeroes the part of the request past lengthInSamples and shortens numSamples to what
    // exists, so the loop never indexes past the last block.
    clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile,
                                       numSamples, lengthInSamples);
    for (int done = 0; done < numSamples;)
    {
        const auto position = startSampleInFile + done;
        const auto& block = blocks[(size_t) (position / blockFrames)];
        const auto offset = (int) (position % blockFrames);
        // A request that crosses a block boundary is copied in pieces. Starting at 32760 for 20
        // frames copies 8 from block 0, then 12 from block 1 at offset 0.
        const auto count = juce::jmin (numSamples - done, blockFrames - offset);
        for (int c = 0; c < numDestChannels; ++c)
            if (destChannels[c] != nullptr)
            {
                const auto* source = block.getReadPointer (c, offset);
                juce::FloatVectorOperations::copy (reinterpret_cast<float*> (destChannels[c]) + startOffsetInDestBuffer + done,
                                                   source, count);
            }
        done += count;
    }
    return true;
}
