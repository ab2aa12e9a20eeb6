#pragma once

#include <optional>
#include <string>

// The text stage of reading an SFZ file: comments removed, "#include" lines dropped and "#define"
// names replaced by their values. Definitions can double the text with every line, so the expanded
// text has a size limit, and the replacement passes a limit on the bytes they scan.
class SfzPreprocessor
{
public:
    static constexpr size_t maxExpandedBytes = 16 << 20;
    static constexpr size_t maxScannedBytes = (size_t) 256 << 20;

    // The text ready to be cut into tokens; nothing when it would grow past a limit.
    static std::optional<std::string> process (const std::string& text);

    static std::string removeComments (const std::string& text);

private:
    struct Definition
    {
        std::string name, value;
    };

    static std::optional<std::string> expandDefinitions (const std::string& text);
};
