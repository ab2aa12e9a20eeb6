/*
 * Makes MP3 inputs for tests. It encodes audio with LAME into a file whose first frame carries the
 * encoder's tag, patches the frame count that such a tag claims, and decodes a fixed base64 stream
 * held in the source. writeMp3 and claimMp3Frames can work on the same file in turn: the second
 * finds the tag that the first wrote and rewrites its count.
 */
#include "support/Mp3Fixtures.h"

#include <lame/lame.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace testing_support
{
    void writeMp3 (const juce::File& file, const juce::AudioBuffer<float>& audio, int sampleRate)
    {
        const auto channels = audio.getNumChannels();
        const auto frames = audio.getNumSamples();
        jassert (channels == 1 || channels == 2);

        // The unique_ptr calls lame_close whichever way the function returns.
        std::unique_ptr<lame_global_flags, int (*) (lame_global_flags*)> encoder (lame_init(), lame_close);
        lame_set_num_channels (encoder.get(), channels);
        lame_set_in_samplerate (encoder.get(), sampleRate);
        // The output rate is set to the input rate, so the encoder does not resample.
        lame_set_out_samplerate (encoder.get(), sampleRate);
        lame_set_mode (encoder.get(), channels == 1 ? MONO : JOINT_STEREO);
        // The encoder's own choice for mono at low rates makes frames too small to hold the tag.
        lame_set_brate (encoder.get(), 128);
        // ready is read only by the assertion, hence ignoreUnused for builds without assertions.
        const auto ready = lame_init_params (encoder.get()) == 0;
        jassert (ready);
        juce::ignoreUnused (ready);

        // The encoder's own bound on its output: 1.25 bytes a frame plus 7,200.
        std::vector<unsigned char> bytes ((size_t) (frames + frames / 4 + 7200));
        // For mono, channels - 1 is 0, so the same pointer goes in as both the left and the right
        // input.
        auto size = lame_encode_buffer_ieee_float (encoder.get(), audio.getReadPointer (0), audio.getReadPointer (channels - 1),
                                                   frames, bytes.data(), (int) bytes.size());
        jassert (size >= 0);
        // The flush appends the encoder's remaining frames after the bytes already written, into
        // the space left in the same buffer.
        size += lame_encode_flush (encoder.get(), bytes.data() + size, (int) bytes.size() - size);
        // The first frame was a placeholder for the tag, which is only known now.
        lame_get_lametag_frame (encoder.get(), bytes.data(), bytes.size());
        // Only the size bytes that encoding and flushing produced are written. The tag frame was
        // written over the start of these bytes in place.
        file.replaceWithData (bytes.data(), (size_t) size);
    }

    // Looks for the tag only within the first 200 bytes, trying Info before Xing. The four flag
    // bytes follow the four tag letters, and the count occupies the next four, so a usable tag
    // needs 12 bytes from its start.
    void claimMp3Frames (const juce::File& file, juce::uint32 frames)
    {
        juce::MemoryBlock content;
        file.loadFileAsData (content);
        const auto* text = static_cast<const char*> (content.getData());
        const auto end = text + juce::jmin ((size_t) 200, content.getSize());
        for (const auto* tag : { "Info", "Xing" })
        {
            const auto at = std::search (text, end, tag, tag + 4);
            // The tag's flags (big-endian, bit 0: a frame count follows) come before the count.
            if (at + 12 <= end && (at[7] & 1) != 0)
            {
                // Stored big-endian, so 1000 frames become the bytes 00 00 03 E8.
                const auto bigEndian = juce::ByteOrder::swapIfLittleEndian (frames);
                content.copyFrom (&bigEndian, (at - text) + 8, sizeof (bigEndian));
                file.replaceWithData (content.getData(), content.getSize());
                return;
            }
        }
        // Reached only when neither tag with a frame count was found. The file is left as it was.
        jassertfalse;
    }

    // Decodes the stream into a fresh block on each call.
    juce::MemoryBlock intensityStereoMp3()
    {
        juce::MemoryOutputStream bytes;
        juce::Base64::convertFromBase64 (bytes,
            "PJJJRDMEAAAAAAAjVFNTRQAAAA8APJJJRDMEAAAAAAAjVFNTRQAAAA8AAAMBAAB2NTkuMjc8bneBHSI6SFIUa5rlCic5++JG//////////+PgR0iG6mhAGMF"
            "YH0wJQjTAMAhMB4AlgsOO9TFEs7XJp69LN7Oh1X/+5JkI4jzEh5GV3j///////8FDQEM4CkKT2dnUw5/hAAAADSAAAAEfu7uCGjQ4/7q/X/9zPfSr4y/2pd1"
            "337XO0sjHzRwAwTMPA4yxEnkldYQiK4FAAFgIGEBrZW93UAI0wDAITAeAJYLDjvUxRLO1yaevSzezodV//uSZCOI8xIeRld4//8AAAAAAAAAALy7PFUW6ayX"
            "UXV5sExBTUUzLjEwMKqqqqqqAAAAAAAAAAAAMAIAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAGEEg3l8fHx8fHx8fHx8fHx8fHx8fHx8fHx8fHx8fHx8fHx8"
            "fHx8fHx8fHx8fHx8fHx8fHx8fHx8fHx8fHx8fHx8fHx8fHx8fHx8fHx8fHx8fHx8fHx8fHx8gbNAAgA5ELIVsyq2drwVZSD+///yIKAAARupoRQZ+gAAAAA0"
            "gxvofsFwwXDCkQ1aGRVq1WqZT4xwgsILDGigaNDj/ur9f/3M99KvjL/al3Xfftc7SyMfNHADBMw8DjLESRJq1hCIrrlUSciTiGoaDwPUaJzzl2bs/wADAQAA"
            "djU5LjI3PG53gR0iOkhSFGua5QonOfviRv//////////j4EdIhupoQBjBWB9MCUI0wDAITAeAJYLDjvUxRLO1yaevSzezodV//uScAMEzDwO//8FDQEM4A==");
        // The caller gets the block by value and owns it.
        return bytes.getMemoryBlock();
    }
}
