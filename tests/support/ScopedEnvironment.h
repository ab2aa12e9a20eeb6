#pragma once

#include <cstdlib>
#include <string>

namespace testing_support
{
    // Sets an environment variable for one scope (unsets it for a null value) and puts the old
    // value back.
    class ScopedEnvironment
    {
    public:
        ScopedEnvironment (const char* variable, const char* value) : name (variable)
        {
            if (const auto* old = std::getenv (name))
                previous = old;
            hadValue = std::getenv (name) != nullptr;
            if (value != nullptr)
                setenv (name, value, 1);
            else
                unsetenv (name);
        }

        ~ScopedEnvironment()
        {
            if (hadValue)
                setenv (name, previous.c_str(), 1);
            else
                unsetenv (name);
        }

        ScopedEnvironment (const ScopedEnvironment&) = delete;
        ScopedEnvironment& operator= (const ScopedEnvironment&) = delete;

    private:
        const char* name;
        std::string previous;
        bool hadValue = false;
    };
}
