#include "presets/AIReplyParser.h"

#include <limits>

static_assert (AIHttpTimeouts {}.wholeRequestMs == 5 * 60 * 1000, "the time-out's message names five minutes");

namespace
{
    // The framework's parser reads the whole part of a number into a 64-bit integer and an exponent
    // into an int, digit by digit: past these many digits they overflow. A fraction may be any length.
    constexpr int maximumWholeDigits = 18;
    constexpr int maximumExponentDigits = 9;

    bool isDigit (juce::juce_wchar c) { return c >= '0' && c <= '9'; }

    // How many digits may follow one another at this point of a number: its start, its fraction or
    // its exponent, told by what comes before the first of them.
    int digitLimitAfter (juce::juce_wchar previous, juce::juce_wchar beforePrevious)
    {
        const auto isExponent = [] (juce::juce_wchar c) { return c == 'e' || c == 'E'; };
        if (previous == '.')
            return std::numeric_limits<int>::max();
        if (isExponent (previous) || ((previous == '-' || previous == '+') && isExponent (beforePrevious)))
            return maximumExponentDigits;
        return maximumWholeDigits;
    }

    // Whether the framework's recursive parser may be given the text: arrays and objects nest no
    // deeper than the limit, no number has a whole part or an exponent longer than it can hold, and
    // every minus sign outside an exponent comes before a digit (the parser takes the character after
    // a minus as the number's first digit, the text's end included, and reads on past it). The parser
    // reads one object or array: what follows it does not count.
    // Brackets and digits inside strings do not count. Strings are delimited as that parser delimits
    // them (double or single quotes, backslash escapes), so up to the first syntax error, where it
    // stops, this reads what it reads.
    bool isSafeToParse (const juce::String& text, int nestingLimit)
    {
        int depth = 0, digits = 0, digitLimit = maximumWholeDigits;
        juce::juce_wchar openQuote = 0, previous = 0, beforePrevious = 0;
        bool escaped = false, minusWaiting = false;
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;
            if (minusWaiting && ! juce::CharacterFunctions::isWhitespace (c))
            {
                if (! isDigit (c))
                    return false;
                minusWaiting = false;
            }

            if (openQuote != 0)
            {
                if (escaped)
                    escaped = false;
                else if (c == '\\')
                    escaped = true;
                else if (c == openQuote)
                    openQuote = 0;
            }
            else if (c == '"' || c == '\'')
                openQuote = c;
            else if (c == '[' || c == '{')
            {
                if (++depth > nestingLimit)
                    return false;
            }
            else if (c == ']' || c == '}')
            {
                // The parser reads one object or array and nothing after it.
                if (--depth == 0)
                    return ! minusWaiting;
            }
            else if (c == '-' && depth > 0 && previous != 'e' && previous != 'E')
                minusWaiting = true;

            if (openQuote == 0 && isDigit (c))
            {
                if (! isDigit (previous))
                    digitLimit = digitLimitAfter (previous, beforePrevious);
                if (++digits > digitLimit)
                    return false;
            }
            else
            {
                digits = 0;
            }
            beforePrevious = std::exchange (previous, c);
        }
        return ! minusWaiting;
    }

    // The framework counts arrays as objects too; a reply's parameters are a JSON object only.
    bool isJsonObject (const juce::var& value) { return value.getDynamicObject() != nullptr; }

    AIReplyParser::Outcome failure (const char* message) { return { {}, message }; }

    // The model's words come in text blocks; thinking, redacted thinking and tool calls come in blocks
    // of their own kinds, which never hold the answer. A block that names no kind is read as text.
    bool isTextBlock (const juce::var& block)
    {
        const auto& type = block.getProperty ("type", {});
        return type.isVoid() || type.toString() == "text";
    }
}

juce::var AIReplyParser::parseBounded (const juce::String& text)
{
    if (! isSafeToParse (text, maximumNesting))
        return {};
    return juce::JSON::parse (text);
}

juce::var AIReplyParser::findParameterObject (const juce::String& answer)
{
    const auto whole = parseBounded (answer);
    if (isJsonObject (whole))
        return whole;

    const int first = answer.indexOfChar ('{');
    const int last = answer.lastIndexOfChar ('}');
    if (first < 0 || first >= last)
        return {};

    const auto braced = parseBounded (answer.substring (first, last + 1));
    return isJsonObject (braced) ? braced : juce::var();
}

AIReplyParser::Outcome AIReplyParser::parse (const AIHttpClient::Reply& reply)
{
    if (! reply.connected)
        return failure (reply.timedOut ? noAnswer : connectionFailed);
    if (reply.status == 401)
        return failure (invalidApiKey);
    if (reply.status != 200)
        return { {}, "API error (HTTP " + juce::String (reply.status) + ")" };

    // A reply cut off at the cap is no JSON document; broken UTF-8 would let the framework's character
    // walks run past the end of the text.
    const auto* body = reply.body.data();
    const auto bodyBytes = (int) reply.body.size();
    const auto readable = ! reply.truncated && juce::CharPointer_UTF8::isValidString (body, bodyBytes);
    const auto root = readable ? parseBounded (juce::String::fromUTF8 (body, bodyBytes)) : juce::var();
    const auto* content = root.getProperty ("content", {}).getArray();
    if (content == nullptr || content->isEmpty())
        return failure (unexpectedFormat);

    for (const auto& block : *content)
        if (isTextBlock (block))
            if (const auto parameters = findParameterObject (block.getProperty ("text", {}).toString()); isJsonObject (parameters))
                return { parameters, {} };
    return failure (couldNotParse);
}
