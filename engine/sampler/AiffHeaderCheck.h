#pragma once

#include "engine/sampler/HeaderBytes.h"
#include "engine/sampler/SampleFileHeader.h"

#include <optional>

// Walks an AIFF or AIFF-C file's chunks the way the framework's AIFF reader will, and refuses the file
// (nullopt) where that reader would loop, read past a buffer or decode a format it does not know: one
// common chunk of 8, 16, 24 or 32-bit integers or 32-bit float before one sound-data chunk, metadata
// chunks within the file and marker and comment counts that fit their chunks.
namespace AiffHeaderCheck
{
    std::optional<SampleFileHeader> inspect (HeaderBytes& file);
}
