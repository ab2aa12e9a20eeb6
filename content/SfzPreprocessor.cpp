#include "content/SfzPreprocessor.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <unordered_map>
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

    // The definitions' names, reversed, in an Aho-Corasick automaton. Read from the text's end to its
    // start, the automaton's state at each position tells the longest name that begins there, so the
    // whole text is matched in time linear in its length, however many and however long the names.
    class LongestNames
    {
    public:
        explicit LongestNames (const std::vector<SfzPreprocessor::Definition>& definitions)
        {
            nodes.emplace_back();
            for (int index = 0; index < (int) definitions.size(); ++index)
                insert (definitions[(size_t) index].name, index);
            linkFailures();
        }

        // For every position of the text, the definition whose name is the longest to begin there among
        // those after the given index in the definitions' order, or -1.
        std::vector<int> startingAt (const std::string& text, int after) const
        {
            std::vector<int> found (text.size(), -1);
            int state = 0;
            for (auto position = text.size(); position-- > 0;)
            {
                const auto c = (unsigned char) text[position];
                while (state != 0 && child (state, c) < 0)
                    state = nodes[(size_t) state].failure;
                state = juce::jmax (0, child (state, c));
                auto named = nodes[(size_t) state].nearestNamed;
                while (named >= 0 && nodes[(size_t) named].definition <= after)
                    named = nodes[(size_t) nodes[(size_t) named].failure].nearestNamed;
                if (named >= 0)
                    found[position] = nodes[(size_t) named].definition;
            }
            return found;
        }

    private:
        struct Node
        {
            std::vector<std::pair<unsigned char, int>> children;
            int failure = 0;
            int definition = -1;   // the first definition of the name that ends here
            int nearestNamed = -1; // this node or the nearest on its failure chain that ends a name
        };

        static std::uint64_t edgeKey (int node, unsigned char c) { return ((std::uint64_t) node << 8) | c; }

        int child (int node, unsigned char c) const
        {
            const auto found = edges.find (edgeKey (node, c));
            return found == edges.end() ? -1 : found->second;
        }

        void insert (const std::string& name, int index)
        {
            int node = 0;
            for (auto c = name.rbegin(); c != name.rend(); ++c)
            {
                auto next = child (node, (unsigned char) *c);
                if (next < 0)
                {
                    next = (int) nodes.size();
                    nodes.emplace_back();
                    nodes[(size_t) node].children.emplace_back ((unsigned char) *c, next);
                    edges.emplace (edgeKey (node, (unsigned char) *c), next);
                }
                node = next;
            }
            // A name defined twice keeps its first value, as replacing it pass by pass would.
            if (nodes[(size_t) node].definition < 0)
                nodes[(size_t) node].definition = index;
        }

        // Breadth first, so that every failure link points at a node already linked.
        void linkFailures()
        {
            std::vector<int> queue { 0 };
            for (size_t next = 0; next < queue.size(); ++next)
            {
                const auto parent = queue[next];
                for (const auto& [c, node] : nodes[(size_t) parent].children)
                {
                    auto failure = nodes[(size_t) parent].failure;
                    while (parent != 0 && failure != 0 && child (failure, c) < 0)
                        failure = nodes[(size_t) failure].failure;
                    const auto target = parent == 0 ? -1 : child (failure, c);
                    auto& linked = nodes[(size_t) node];
                    linked.failure = target > 0 && target != node ? target : 0;
                    linked.nearestNamed = linked.definition >= 0 ? node : nodes[(size_t) linked.failure].nearestNamed;
                    queue.push_back (node);
                }
            }
        }

        std::vector<Node> nodes;
        std::unordered_map<std::uint64_t, int> edges;
    };

    // Every name found replaced by its definition's replacement, in one pass; nothing when the result
    // would pass the limit.
    std::optional<std::string> replaceNames (const std::string& text, const std::vector<int>& named,
                                             const std::vector<SfzPreprocessor::Definition>& definitions,
                                             const std::vector<std::string>& replacements, size_t maxBytes)
    {
        std::string result;
        result.reserve (juce::jmin (text.size(), maxBytes));
        for (size_t position = 0; position < text.size();)
        {
            if (const auto index = named[position]; index >= 0)
            {
                result += replacements[(size_t) index];
                position += definitions[(size_t) index].name.size();
            }
            else
            {
                result += text[position++];
            }
            if (result.size() > maxBytes)
                return {};
        }
        return result;
    }

    // Replacing the names longest first, each in the whole text, puts the values of longer names into
    // the text before the shorter names are replaced; so a value is read for the names after its own,
    // once, and the text in one pass with values so expanded. Only the definitions the text reaches are
    // expanded, and all of them together stay within the limit.
    std::optional<std::string> replaceLongestNamesFirst (const std::string& text,
                                                         std::vector<SfzPreprocessor::Definition> definitions,
                                                         size_t maxBytes)
    {
        std::stable_sort (definitions.begin(), definitions.end(), [] (const auto& a, const auto& b)
                          { return a.name.size() > b.name.size(); });
        const LongestNames names (definitions);
        const auto count = definitions.size();

        const auto inText = names.startingAt (text, -1);
        std::vector<bool> reached (count, false);
        for (const auto index : inText)
            if (index >= 0)
                reached[(size_t) index] = true;

        // A value only names definitions after its own, so one sweep in order finds every one reached.
        std::vector<std::vector<int>> inValues (count);
        for (size_t index = 0; index < count; ++index)
        {
            if (! reached[index])
                continue;
            inValues[index] = names.startingAt (definitions[index].value, (int) index);
            for (const auto named : inValues[index])
                if (named >= 0)
                    reached[(size_t) named] = true;
        }

        std::vector<std::string> expanded (count);
        size_t expandedBytes = 0;
        for (auto index = count; index-- > 0;)
        {
            if (! reached[index])
                continue;
            auto value = replaceNames (definitions[index].value, inValues[index], definitions, expanded, maxBytes - expandedBytes);
            if (! value)
                return {};
            expandedBytes += value->size();
            expanded[index] = std::move (*value);
        }
        return replaceNames (text, inText, definitions, expanded, maxBytes);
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

    if (definitions.empty())
        return joined.size() > maxExpandedBytes ? std::nullopt : std::optional<std::string> (std::move (joined));
    return replaceLongestNamesFirst (joined, std::move (definitions), maxExpandedBytes);
}
