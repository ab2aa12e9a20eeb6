/*
 * Scans for an "e" or "E" that follows a digit or a point, skips one optional sign, and counts the
 * digits after it. For example, "1e-0000000001" has 10 digits and is reported.
 */
#include "engine/common/NumberText.h"

namespace
{
    bool isDigit (char c) { return c >= '0' && c <= '9'; }
}

namespace NumberText
{
    bool hasOverlongExponent (const char* text, size_t length)
    {
        // The scan starts at 1 because the exponent letter needs a character before it; a bare "e"
        // with no digits counts zero digits.
        for (size_t i = 1; i < length; ++i)
        {
            if ((text[i] != 'e' && text[i] != 'E') || ! (isDigit (text[i - 1]) || text[i - 1] == '.'))
                continue;
            auto digit = i + 1;
            if (digit < length && (text[digit] == '+' || text[digit] == '-'))
                ++digit;
            auto end = digit;
            while (end < length && isDigit (text[end]))
                ++end;
            if (end - digit > (size_t) maxExponentDigits)
                return true;
        }
        return false;
    }
}
