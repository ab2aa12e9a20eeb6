#pragma once

#include <juce_core/juce_core.h>

// A compressed sample stream (Ogg Vorbis, MP3) decoded by its library, block by block, to its real end.
// Nothing the stream claims about its length is believed: what it decodes to is what it holds, so no
// header, last page or frame count can make anyone allocate by its claim.
class CompressedSampleDecoder
{
public:
    virtual ~CompressedSampleDecoder() = default;

    // What every block decodes to; the opener has checked 1..64 channels at a whole rate of 1 Hz..768 kHz.
    virtual int getNumChannels() const noexcept = 0;
    virtual double getSampleRate() const noexcept = 0;

    // Decodes up to maxFrames further frames, channel c's into destination[c][0..]. Returns the frames
    // written: 0 at the stream's real end, -1 when the stream turns out broken. A change of channels or
    // rate in the middle is another sound spliced on: the stream ends where it starts.
    virtual int decode (float* const* destination, int maxFrames) = 0;
};
