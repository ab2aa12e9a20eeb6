/*
 * Reads SFZ opcode text as numbers: integers by sign and leading digits clamped to the int range,
 * reals through the framework's reader with NaN and overlong exponents as 0, and keys either as
 * integers or as note names.
 */
#include "content/SfzValues.h"

#include "engine/common/NumberText.h"

#include <cmath>
#include <limits>

namespace
{
    constexpr int semitonesOfLetters[] = { 9, 11, 0, 2, 4, 5, 7 }; // a b c d e f g

    int saturate (juce::int64 value)
    {
        return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                                   (juce::int64) std::numeric_limits<int>::max(), value);
    }

    bool isOnlyDigitsAndMinus (const juce::String& text)
    {
        return text.containsOnly ("0123456789-");
    }
}

namespace SfzValues
{
    int readInteger (const juce::String& text)
    {
        auto p = text.getCharPointer();
        while (juce::CharacterFunctions::isWhitespace (*p))
            ++p;

        const bool negative = *p == '-';
        if (*p == '-' || *p == '+')
            ++p;

        // Past this the value is clamped anyway; stopping here keeps the sum far from overflowing.
        constexpr juce::int64 beyondInt = (juce::int64) std::numeric_limits<int>::max() + 1;
        juce::int64 magnitude = 0;
        for (; juce::CharacterFunctions::isDigit (*p); ++p)
            magnitude = juce::jmin (beyondInt, magnitude * 10 + (*p - '0'));

        return saturate (negative ? -magnitude : magnitude);
    }

    double readReal (const juce::String& text)
    {
        // An exponent beyond what the framework's reader holds is refused as text that is no number.
        const auto* utf8 = text.toRawUTF8();
        if (NumberText::hasOverlongExponent (utf8, text.getNumBytesAsUTF8()))
            return 0.0;
        const auto value = text.getDoubleValue();
        if (std::isnan (value))
            return 0.0;
        // Clamping turns an infinite result into the largest finite double of its sign.
        return juce::jlimit (std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max(), value);
    }
}

int parseSfzValue (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return -1;
    if (isOnlyDigitsAndMinus (trimmed))
        return SfzValues::readInteger (trimmed);

    const auto lower = trimmed.toLowerCase();
    const auto letter = lower[0];
    // Text starting outside a to g, such as "+5" or "60.7", is read as an integer: 5 and 60.
    if (letter < 'a' || letter > 'g')
        return SfzValues::readInteger (lower);

    auto semitone = semitonesOfLetters[letter - 'a'];
    auto octaveStart = 1;
    if (lower.length() > 1 && (lower[1] == '#' || lower[1] == 'b'))
    {
        semitone += lower[1] == '#' ? 1 : -1;
        octaveStart = 2;
    }
    const auto octave = SfzValues::readInteger (lower.substring (octaveStart));
    // Octave n starts at key 12n + 12: "c4" is 0 + 48 + 12 = 60 and "bb3" is 11 - 1 + 36 + 12 =
    // 58.
    return saturate ((juce::int64) semitone + 12 * (juce::int64) octave + 12);
}
