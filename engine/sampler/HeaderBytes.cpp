/*
 * Checks each read with holds() first, then serves it through a 4,096-byte BufferedInputStream
 * over the caller's stream. A read that fails either way yields the zero of its type.
 */
#include "engine/sampler/HeaderBytes.h"

namespace
{
    constexpr int bufferBytes = 4096;
}

HeaderBytes::HeaderBytes (juce::InputStream& source)
    : stream (source, bufferBytes), total (juce::jmax ((juce::int64) 0, source.getTotalLength()))
{
}

bool HeaderBytes::holds (juce::int64 position, juce::int64 count) const noexcept
{
    // Compares count with total - position rather than adding position and count, so huge values
    // cannot overflow. For example, position 10, count 4 and total 12 fail, since 4 > 2.
    return position >= 0 && count >= 0 && position <= total && count <= total - position;
}

bool HeaderBytes::readAt (juce::int64 position, void* destination, int count)
{
    if (! holds (position, count) || ! stream.setPosition (position))
        return false;
    return stream.read (destination, count) == count;
}

juce::uint8 HeaderBytes::byte (juce::int64 position)
{
    return decode<1> (position, [] (const juce::uint8* bytes) { return bytes[0]; });
}

juce::uint16 HeaderBytes::le16 (juce::int64 position)
{
    return decode<2> (position, [] (const juce::uint8* bytes) { return juce::ByteOrder::littleEndianShort (bytes); });
}

juce::uint32 HeaderBytes::le32 (juce::int64 position)
{
    return decode<4> (position, [] (const juce::uint8* bytes) { return juce::ByteOrder::littleEndianInt (bytes); });
}

juce::int64 HeaderBytes::le64 (juce::int64 position)
{
    return decode<8> (position, [] (const juce::uint8* bytes) { return (juce::int64) juce::ByteOrder::littleEndianInt64 (bytes); });
}

juce::uint16 HeaderBytes::be16 (juce::int64 position)
{
    return decode<2> (position, [] (const juce::uint8* bytes) { return juce::ByteOrder::bigEndianShort (bytes); });
}

juce::uint32 HeaderBytes::be32 (juce::int64 position)
{
    return decode<4> (position, [] (const juce::uint8* bytes) { return juce::ByteOrder::bigEndianInt (bytes); });
}
