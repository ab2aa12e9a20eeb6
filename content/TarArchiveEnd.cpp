/*
 * Tells whether a ustar archive lacks its closing pair of zero blocks. The first 512-byte header
 * must carry the magic at offset 257; then the length and the last 1024 bytes decide the answer.
 */
#include "content/TarArchiveEnd.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace TarArchiveEnd
{
    namespace
    {
        constexpr int blockBytes = 512;
        constexpr int magicOffset = 257;
        constexpr const char* magic = "ustar";
        constexpr int endBlocks = 2;
    }

    bool isMissing (const juce::File& archive)
    {
        juce::FileInputStream in (archive);
        std::array<char, blockBytes * endBlocks> bytes {};
        if (! in.openedOk() || in.read (bytes.data(), blockBytes) != blockBytes
            || std::memcmp (bytes.data() + magicOffset, magic, std::strlen (magic)) != 0)
            return false;

        const auto length = in.getTotalLength();
        // An archive that is not whole blocks, or is shorter than 1536 bytes (one header plus the
        // two end blocks), cannot end correctly.
        if (length % blockBytes != 0 || length < (int64_t) blockBytes * (endBlocks + 1))
            return true;
        if (! in.setPosition (length - (int64_t) bytes.size()) || in.read (bytes.data(), (int) bytes.size()) != (int) bytes.size())
            return true;
        // A single non-zero byte among the last 1024 means the end is missing.
        return std::any_of (bytes.begin(), bytes.end(), [] (char byte) { return byte != 0; });
    }
}
