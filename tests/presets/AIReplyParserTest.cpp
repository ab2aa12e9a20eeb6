#include "presets/AIReplyParser.h"

#include <gtest/gtest.h>

namespace
{
    juce::String nested (int depth, const juce::String& inner = {})
    {
        return juce::String::repeatedString ("[", depth) + inner + juce::String::repeatedString ("]", depth);
    }
}

// Nesting and numbers are read as the framework's parser reads them: brackets and digits inside
// strings of either quote do not count, and a string cannot hide the brackets after it.
TEST (AIReplyParserTest, RefusesWhatTheFrameworksParserCannotHoldBeforeParsing)
{
    const auto limit = AIReplyParser::maximumNesting;
    const auto manyBrackets = juce::String::repeatedString ("[{", 50000);
    struct Case
    {
        const char* what;
        juce::String text;
        bool parses;
    };
    const Case cases[] = {
        { "at the limit", nested (limit, "1"), true },
        { "one deeper", nested (limit + 1, "1"), false },
        { "objects and arrays", juce::String::repeatedString ("{\"a\":[", 40) + "1" + juce::String::repeatedString ("]}", 40), false },
        { "brackets inside a string", "{\"a\":\"" + manyBrackets + "\"}", true },
        { "brackets inside a single-quoted string", "['" + manyBrackets + "']", true },
        { "a double quote inside a single-quoted string", "['\"', " + nested (100000) + "]", false },
        { "an escaped quote", "[\"\\\"\", " + nested (100000) + "]", false },
        { "closing brackets inside a string", "[\"" + juce::String::repeatedString ("]", 100000) + "\", " + nested (100000) + "]", false },
        // The framework reads a number's whole part into a 64-bit integer and its exponent into an int.
        { "18 digits", "[-999999999999999999]", true },
        { "19 digits", "[9223372036854775808]", false },
        { "found by fuzzing", "{\"content\":[00000000000008000000000000000000000000000000001.2,A \\.ne{c", false },
        { "long fraction", "[0.12345678901234567890123, 1.5e-123456789]", true },
        { "exponent of 10 digits", "[1e1234567890]", false },
        { "exponent found by fuzzing", "[[[[[[[7e777777777777.777777777777777{77\"conte7nt\":[", false },
        { "digits inside a string", "[\"12345678901234567890123\"]", true },
        // The framework takes the character after a minus as a digit, the text's end included.
        { "a minus at the end", "[[[-", false },
        { "a minus before no digit, found by fuzzing", juce::String ("[[[- x") + juce::String::repeatedString ("1", 40), false },
        { "negative numbers and exponents", "[-1, - 2, 1e-5, -0.5E+3]", true },
        { "anything after the value", "{\"a\": 1} - {[-", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (! AIReplyParser::parseBounded (c.text).isVoid(), c.parses);
    }
}

TEST (AIReplyParserTest, FindsTheObjectInTheModelsAnswer)
{
    struct Case
    {
        const char* answer;
        const char* cutoff; // the object's FILTER_CUTOFF as text, empty when no object is found
    };
    const Case cases[] = {
        { "{\"FILTER_CUTOFF\": 500}", "500" },
        { "  {\"FILTER_CUTOFF\": 600}\n", "600" },
        // The framework's parser stops after the first value, so text after it does not matter.
        { "Sure! ```json\n{\"FILTER_CUTOFF\": 700, \"X\": {\"nested\": 1}}\n``` Enjoy {the} sound.", "700" },
        { "Sure! ```json\n{\"FILTER_CUTOFF\": 700, \"X\": {\"nested\": 1}}\n``` Enjoy.", "700" },
        { "[{\"FILTER_CUTOFF\": 800}]", "800" },
        { "no object here", "" },
        { "} backwards {", "" },
        { "", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.answer);
        const auto found = AIReplyParser::findParameterObject (c.answer);
        EXPECT_EQ (found.isObject(), juce::String (c.cutoff).isNotEmpty());
        if (found.isObject())
        {
            EXPECT_EQ (found["FILTER_CUTOFF"].toString(), juce::String (c.cutoff));
        }
    }
}

// The service may answer in several content blocks: thinking before the text, a tool call, the text
// cut in two. The patch is the first text block's that holds an object, whatever comes before it.
TEST (AIReplyParserTest, ReadsTheFirstTextBlockThatHoldsAnObject)
{
    const juce::String patch = R"({"type":"text","text":"{\"FILTER_CUTOFF\": 900}"})";
    const juce::String other = R"({"type":"text","text":"{\"FILTER_CUTOFF\": 100}"})";
    struct Case
    {
        const char* what;
        juce::String blocks;
        const char* cutoff; // empty when the reply gives no parameters
    };
    const Case cases[] = {
        { "thinking, then text", R"({"type":"thinking","thinking":"{\"FILTER_CUTOFF\": 1}","signature":"x"},)" + patch, "900" },
        { "redacted thinking, then text", R"({"type":"redacted_thinking","data":"{\"FILTER_CUTOFF\": 2}"},)" + patch, "900" },
        { "a tool call, then text", R"({"type":"tool_use","id":"t","name":"n","input":{"FILTER_CUTOFF": 3}},)" + patch, "900" },
        { "a text of prose, then the patch", R"({"type":"text","text":"Here is your patch:"},)" + patch, "900" },
        { "two patches", patch + "," + other, "900" },
        { "a block of no kind", R"({"text":"{\"FILTER_CUTOFF\": 700}"})", "700" },
        { "thinking alone", R"({"type":"thinking","thinking":"{\"FILTER_CUTOFF\": 1}"})", "" },
        { "a tool call alone", R"({"type":"tool_use","input":{"FILTER_CUTOFF": 3},"text":"{\"FILTER_CUTOFF\": 3}"})", "" },
        { "blocks that are no objects", R"("text", 5, null, [])", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        AIHttpClient::Reply reply;
        reply.connected = true;
        reply.status = 200;
        reply.body = ("{\"content\":[" + c.blocks + "],\"stop_reason\":\"end_turn\"}").toStdString();
        const auto outcome = AIReplyParser::parse (reply);
        EXPECT_EQ (outcome.succeeded(), juce::String (c.cutoff).isNotEmpty()) << outcome.error;
        if (outcome.succeeded())
        {
            EXPECT_EQ (outcome.parameters["FILTER_CUTOFF"].toString(), c.cutoff);
        }
        else
        {
            EXPECT_EQ (outcome.error, AIReplyParser::couldNotParse);
        }
    }
}
