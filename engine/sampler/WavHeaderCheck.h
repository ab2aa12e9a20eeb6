#pragma once

#include "engine/sampler/HeaderBytes.h"
#include "engine/sampler/SampleFileHeader.h"

#include <optional>

// Walks a RIFF or RF64 WAVE file's chunks the way the framework's WAV reader will, and refuses the file
// (nullopt) where that reader would loop, allocate beyond the file or decode a format it does not know:
// only PCM of 8, 16, 24 or 32 bits and 32-bit float, one format chunk before one data chunk, metadata
// chunks within the file, and loop, cue and label counts that fit their chunks.
namespace WavHeaderCheck
{
    std::optional<SampleFileHeader> inspect (HeaderBytes& file);
}
