#pragma once

#include <optional>
#include <string>

// The text stage of reading an SFZ file: comments removed, "#include" lines dropped and "#define"
// names replaced by their values, the longest names first, so that a value holding a shorter name has
// it replaced too. Definitions can double the text with every line, so the expanded text has a size
// limit.
class SfzPreprocessor
{
public:
    static constexpr size_t maxExpandedBytes = 16 << 20;

    // The text ready to be cut into tokens; nothing when it would grow past the limit.
    static std::optional<std::string> process (const std::string& text);

    static std::string removeComments (const std::string& text);

    struct Definition
    {
        std::string name, value;
    };

private:
    static std::optional<std::string> expandDefinitions (const std::string& text);
};
