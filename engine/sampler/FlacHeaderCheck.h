#pragma once

#include "engine/sampler/HeaderBytes.h"
#include "engine/sampler/SampleFileHeader.h"

#include <optional>

// Reads a FLAC file's metadata blocks before the framework's FLAC reader does, and refuses the file
// (nullopt) unless it starts with its stream information, every block lies within the file and the
// stream is one a sample can have. The frames it can hold are bounded by the stream's own total and by
// the file's size: no frame is smaller than its header, one constant sample per channel and its checksum.
namespace FlacHeaderCheck
{
    std::optional<SampleFileHeader> inspect (HeaderBytes& file);
}
