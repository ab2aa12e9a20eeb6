#pragma once

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

namespace testing_support
{
    // A number as part of a parameterised test's name, which may hold letters, digits and underscores
    // only: 2.5 reads "2_5", -50 reads "Minus50".
    inline std::string numberInName (double value)
    {
        std::ostringstream text;
        text << std::abs (value);
        auto digits = text.str();
        std::replace (digits.begin(), digits.end(), '.', '_');
        return (value < 0.0 ? "Minus" : "") + digits;
    }
}
