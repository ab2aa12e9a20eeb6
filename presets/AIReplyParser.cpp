#include "presets/AIReplyParser.h"

namespace
{
    // The deepest nesting of arrays and objects, brackets inside strings not counted; stops
    // counting once the limit is passed. Strings are delimited as the framework's parser delimits
    // them (double or single quotes, backslash escapes), so up to the first syntax error, where that
    // parser stops, the depth counted here is the depth it reaches.
    int nestingDepth (const juce::String& text, int limit)
    {
        int depth = 0, deepest = 0;
        juce::juce_wchar openQuote = 0;
        bool escaped = false;
        for (auto p = text.getCharPointer(); ! p.isEmpty() && deepest <= limit; ++p)
        {
            const auto c = *p;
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
                deepest = juce::jmax (deepest, ++depth);
            else if (c == ']' || c == '}')
                --depth;
        }
        return deepest;
    }

    // The framework counts arrays as objects too; a reply's parameters are a JSON object only.
    bool isJsonObject (const juce::var& value) { return value.getDynamicObject() != nullptr; }

    AIReplyParser::Outcome failure (const char* message) { return { {}, message }; }
}

juce::var AIReplyParser::parseBounded (const juce::String& text)
{
    if (nestingDepth (text, maximumNesting) > maximumNesting)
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
        return failure (connectionFailed);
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

    const auto parameters = findParameterObject (content->getReference (0).getProperty ("text", {}).toString());
    if (! isJsonObject (parameters))
        return failure (couldNotParse);
    return { parameters, {} };
}
