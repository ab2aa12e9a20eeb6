#pragma once

#include <juce_core/juce_core.h>

// Reads every Vorbis stream's identification and setup headers in an Ogg file before libvorbis unpacks
// them, and refuses the file unless each stream is one the library decodes without dividing by zero or
// spinning: 1..64 channels at 1 Hz..768 kHz, block sizes of 64..8192, and a setup whose codebooks all
// have at least one dimension and one entry, whose residues' partition books can address every
// partition, whose floors are of the kind (1) that current encoders write, and whose references all
// point at something that exists. Pages and packets are assembled by libogg, as the decoder assembles
// them, so the check sees the very packets the decoder will; only the first maxBytes of the file count.
namespace VorbisHeaderCheck
{
    static constexpr juce::int64 maxBytes = 64 << 20;

    bool passes (juce::InputStream& file);
}
