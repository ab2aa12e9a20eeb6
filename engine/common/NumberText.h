#pragma once

#include <cstddef>

// The framework's reader of decimal numbers (juce::CharacterFunctions::readDoubleValue, behind
// juce::String::getDoubleValue and every XML attribute read as a number) gathers an exponent's digits
// into an int, which overflows past nine of them. Text from outside is checked for such exponents
// before it reaches that reader.
namespace NumberText
{
    constexpr int maxExponentDigits = 9;

    // Whether the text holds, anywhere, a digit or point followed by an exponent ("e" or "E", an
    // optional sign) of more digits than maxExponentDigits.
    bool hasOverlongExponent (const char* text, size_t length);
}
