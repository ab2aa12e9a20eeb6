/*
 * Turns preprocessed SFZ text into regions. Tokens splits the text at whitespace and keeps one
 * token ahead. parse sends header tokens to header(), which closes any open region and changes
 * section, and opcode tokens with their values to opcode(), which stores them in the current
 * section's map. finishRegion bundles the shared global and group maps with the region's own map,
 * and keeps only regions with a sample opcode. The region and opcode limits are checked before
 * each token and once more at the end.
 */
#include "content/SfzParser.h"

namespace
{
    bool isSeparator (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // token[0] is always there: next is only called before the end, and a token is never empty
    // until the text is used up.
    bool isHeader (const std::string& token) { return token[0] == '<'; }

    // An opcode token holds "=" after at least one character of name.
    bool isOpcode (const std::string& token)
    {
        const auto equals = token.find ('=');
        // A token like "=x" is not an opcode; inside a value it is appended to that value.
        return equals != std::string::npos && equals > 0;
    }

    juce::String fromUtf8 (const std::string& text) { return juce::String::fromUTF8 (text.data(), (int) text.size()); }
}

// Tokens split at spaces, tabs and line ends, read one at a time with a look at the next.
class SfzParser::Tokens
{
public:
    explicit Tokens (const std::string& textToRead) : text (textToRead) { advance(); }

    // Because advance skips separators first, current is empty only once the text is exhausted.
    bool atEnd() const noexcept { return current.empty(); }
    const std::string& peek() const noexcept { return current; }

    std::string next()
    {
        auto token = std::move (current);
        advance();
        return token;
    }

private:
    void advance()
    {
        current.clear();
        // For "  <region> sample=a.wav", the first call skips two spaces and yields "<region>";
        // the next call yields "sample=a.wav".
        while (position < text.size() && isSeparator (text[position]))
            ++position;
        const auto start = position;
        while (position < text.size() && ! isSeparator (text[position]))
            ++position;
        current.assign (text, start, position - start);
    }

    // Held by reference: the text must outlive the Tokens, as it does inside parse.
    const std::string& text;
    size_t position = 0;
    std::string current;
};

std::optional<SfzInstrument> SfzParser::parse (const std::string& preprocessedText)
{
    SfzParser parser;
    Tokens tokens (preprocessedText);
    while (! tokens.atEnd())
    {
        // Checked before each token, so the parse stops at the first token after a limit is
        // passed.
        if (parser.instrument.regions.size() > maxRegions || parser.opcodeCount > maxOpcodes)
            return {};

        auto token = tokens.next();
        if (isHeader (token))
        {
            parser.header (token);
        }
        else if (isOpcode (token))
        {
            const auto equals = token.find ('=');
            // A value may run over several tokens (a sample path with spaces) up to the next header or opcode.
            auto value = token.substr (equals + 1);
            // For "sample=My  Piano/C4.wav lokey=60", the value becomes "My Piano/C4.wav"; runs of
            // separators inside a value collapse to one space.
            while (! tokens.atEnd() && ! isHeader (tokens.peek()) && ! isOpcode (tokens.peek()))
                value.append (" ").append (tokens.next());
            // Opcode names are lower-cased, while values keep their case and lose only surrounding
            // whitespace.
            parser.opcode (fromUtf8 (token.substr (0, equals)).toLowerCase(), fromUtf8 (value).trim());
            ++parser.opcodeCount;
        }
    }
    if (parser.inRegion)
        parser.finishRegion();
    // Catches a region finished at the end of the text, which the per-token check did not see.
    if (parser.instrument.regions.size() > maxRegions)
        return {};
    return std::move (parser.instrument);
}

void SfzParser::header (const std::string& token)
{
    if (inRegion)
        finishRegion();
    // Cleared on every header, so a region's opcodes never leak into the next section.
    regionOpcodes.clear();

    const auto name = fromUtf8 (token).removeCharacters ("<>").toLowerCase();
    if (name == "global")
    {
        // A new global also starts a new, empty group map, so groups before it no longer apply.
        globalOpcodes = std::make_shared<SfzOpcodes>();
        groupOpcodes = std::make_shared<SfzOpcodes>();
        section = Section::global;
    }
    else if (name == "group")
    {
        groupOpcodes = std::make_shared<SfzOpcodes>();
        section = Section::group;
    }
    else if (name == "region")
    {
        section = Section::region;
        inRegion = true;
    }
    else if (name == "control")
    {
        section = Section::control;
    }
    else
    {
        // Opcodes under unknown headers are dropped, because opcode ignores Section::none.
        section = Section::none;
    }
}

void SfzParser::opcode (const juce::String& name, const juce::String& value)
{
    switch (section)
    {
        // A repeated name overwrites the earlier value in the same map.
        case Section::global:  (*globalOpcodes)[name] = value; break;
        case Section::group:   (*groupOpcodes)[name] = value; break;
        case Section::region:  regionOpcodes[name] = value; break;
        case Section::control:
            // Each default_path overwrites the last, so only the final one is kept.
            if (name == "default_path")
                instrument.defaultPath = value;
            break;
        case Section::none:    break;
    }
}

// The header maps are only written while their own section is open, which ends before any region can
// refer to them, so regions may share them.
void SfzParser::finishRegion()
{
    inRegion = false;
    SfzRegion region (globalOpcodes, groupOpcodes, std::move (regionOpcodes));
    // The moved-from map is left in an unspecified state, so it is cleared to start the next
    // region empty.
    regionOpcodes.clear();
    // Regions in which find locates no sample opcode are not kept.
    if (region.find ("sample") != nullptr)
        instrument.regions.push_back (std::move (region));
}
