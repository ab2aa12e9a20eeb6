#pragma once

#include <juce_core/juce_core.h>

// Random access to the bytes of a file's header, every read checked against the file's length first and
// served from a buffer, so walking many small records costs few reads of the file.
// A value asked for beyond the end reads as 0; callers test holds() where the difference matters.
class HeaderBytes
{
public:
    explicit HeaderBytes (juce::InputStream& source);

    juce::int64 size() const noexcept { return total; }
    bool holds (juce::int64 position, juce::int64 count) const noexcept;

    juce::uint8 byte (juce::int64 position);
    juce::uint16 le16 (juce::int64 position);
    juce::uint32 le32 (juce::int64 position);
    juce::int64 le64 (juce::int64 position);
    juce::uint16 be16 (juce::int64 position);
    juce::uint32 be32 (juce::int64 position);

    // A chunk or block name as the four characters read little-endian, the way the readers compare them.
    static constexpr juce::uint32 name (const char (&text)[5]) noexcept
    {
        return (juce::uint32) (juce::uint8) text[0] | ((juce::uint32) (juce::uint8) text[1] << 8)
               | ((juce::uint32) (juce::uint8) text[2] << 16) | ((juce::uint32) (juce::uint8) text[3] << 24);
    }

private:
    bool readAt (juce::int64 position, void* destination, int count);

    template <size_t size, typename Convert>
    auto decode (juce::int64 position, Convert convert)
    {
        juce::uint8 bytes[size] {};
        return readAt (position, bytes, (int) size) ? convert (bytes) : decltype (convert (bytes)) {};
    }

    juce::BufferedInputStream stream;
    juce::int64 total;
};
