#include "content/SfzPreprocessor.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace
{
    constexpr const char* whitespace = " \t\r\n\f\v";

    // Lines end at LF, CR LF or a lone CR.
    template <typename LineFunction>
    void forEachLine (const std::string& text, LineFunction&& function)
    {
        size_t start = 0;
        while (start <= text.size())
        {
            auto end = text.find_first_of ("\r\n", start);
            if (end == std::string::npos)
            {
                if (start < text.size())
                    function (text.substr (start));
                return;
            }
            function (text.substr (start, end - start));
            start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
        }
    }

    std::string trim (const std::string& text)
    {
        const auto first = text.find_first_not_of (whitespace);
        if (first == std::string::npos)
            return {};
        return text.substr (first, text.find_last_not_of (whitespace) - first + 1);
    }

    bool startsWithIgnoringCase (const std::string& text, const char* prefix)
    {
        for (size_t i = 0; prefix[i] != 0; ++i)
            if (i >= text.size() || std::tolower ((unsigned char) text[i]) != prefix[i])
                return false;
        return true;
    }

    // Every occurrence of name replaced by value; nothing when the result would pass the limit.
    std::optional<std::string> replaceAll (const std::string& text, const std::string& name, const std::string& value,
                                           size_t maxBytes)
    {
        std::string result;
        result.reserve (text.size());
        size_t start = 0;
        for (auto found = text.find (name); found != std::string::npos; found = text.find (name, start))
        {
            result.append (text, start, found - start).append (value);
            start = found + name.size();
            if (result.size() > maxBytes)
                return {};
        }
        result.append (text, start, std::string::npos);
        if (result.size() > maxBytes)
            return {};
        return result;
    }
}

std::optional<std::string> SfzPreprocessor::process (const std::string& text)
{
    return expandDefinitions (removeComments (text));
}

std::string SfzPreprocessor::removeComments (const std::string& text)
{
    std::string withoutLineComments;
    withoutLineComments.reserve (text.size());
    bool first = true;
    forEachLine (text, [&] (const std::string& line)
    {
        if (! first)
            withoutLineComments += '\n';
        first = false;
        withoutLineComments.append (line, 0, line.find ("//"));
    });

    // One pass from the left gives what replacing the first "/*...*/" by a space and searching again
    // from the start gives: the space keeps a new "/*" from forming across the cut.
    std::string result;
    result.reserve (withoutLineComments.size());
    size_t start = 0;
    for (auto open = withoutLineComments.find ("/*"); open != std::string::npos;
         open = withoutLineComments.find ("/*", start))
    {
        result.append (withoutLineComments, start, open - start);
        const auto close = withoutLineComments.find ("*/", open + 2);
        if (close == std::string::npos)
            return result;
        result += ' ';
        start = close + 2;
    }
    result.append (withoutLineComments, start, std::string::npos);
    return result;
}

std::optional<std::string> SfzPreprocessor::expandDefinitions (const std::string& text)
{
    constexpr size_t defineLength = 7;
    std::vector<Definition> definitions;
    std::string joined;
    joined.reserve (text.size());
    bool first = true;
    forEachLine (text, [&] (const std::string& rawLine)
    {
        if (! first)
            joined += '\n';
        first = false;

        const auto line = trim (rawLine);
        if (startsWithIgnoringCase (line, "#define"))
        {
            const auto rest = trim (line.substr (defineLength));
            const auto space = rest.find (' ');
            if (space != std::string::npos && space > 0)
                definitions.push_back ({ trim (rest.substr (0, space)), trim (rest.substr (space + 1)) });
        }
        else if (! startsWithIgnoringCase (line, "#include"))
        {
            joined += line;
        }
    });

    // The longest name first, so that $K10 is not read as $K followed by 10.
    std::stable_sort (definitions.begin(), definitions.end(),
                      [] (const Definition& a, const Definition& b) { return a.name.size() > b.name.size(); });

    size_t scanned = 0;
    for (const auto& definition : definitions)
    {
        scanned += joined.size();
        if (scanned > maxScannedBytes)
            return {};
        auto replaced = replaceAll (joined, definition.name, definition.value, maxExpandedBytes);
        if (! replaced)
            return {};
        joined = std::move (*replaced);
    }
    if (joined.size() > maxExpandedBytes)
        return {};
    return joined;
}
