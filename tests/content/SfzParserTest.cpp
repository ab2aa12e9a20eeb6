#include "content/SfzParser.h"
#include "content/SfzPreprocessor.h"
#include "content/SfzValues.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    SfzInstrument parseText (const std::string& text)
    {
        const auto preprocessed = SfzPreprocessor::process (text);
        EXPECT_TRUE (preprocessed.has_value());
        auto instrument = SfzParser::parse (preprocessed.value_or (std::string()));
        EXPECT_TRUE (instrument.has_value());
        return instrument.value_or (SfzInstrument());
    }

    juce::String opcode (const SfzRegion& region, const char* name)
    {
        const auto* found = region.find (name);
        return found == nullptr ? juce::String ("<absent>") : *found;
    }
}

TEST (SfzValues, KeyValuesAreNumbersOrNoteNames)
{
    constexpr auto intMax = std::numeric_limits<int>::max();
    constexpr auto intMin = std::numeric_limits<int>::min();
    const struct
    {
        const char* text;
        int key;
    } cases[] = {
        { "c4", 60 },   { "bb3", 58 },   { "e#4", 65 },  { "C-1", 0 },    { "c#4", 61 },  { "C4", 60 },
        { "g9", 127 },  { " 60 ", 60 },  { "60.7", 60 }, { "-1", -1 },    { "", -1 },     { "  ", -1 },
        { "sample", 0 }, { "a", 21 },     { "x12", 0 },
        // Numbers beyond the int range are clamped, not undefined.
        { "1099511627776", intMax }, { "-1099511627776", intMin }, { "c1099511627776", intMax },
        { "99999999999999999999999999", intMax },
    };
    for (const auto& c : cases)
        EXPECT_EQ (parseSfzValue (c.text), c.key) << c.text;
}

TEST (SfzValues, IntegersReadLikeAtoiButSaturate)
{
    const struct
    {
        const char* text;
        int value;
    } cases[] = {
        { "100", 100 }, { "  -7x", -7 }, { "+5", 5 }, { "abc", 0 }, { "", 0 }, { "2147483647", 2147483647 },
        { "2147483648", 2147483647 }, { "-2147483648", -2147483647 - 1 }, { "-2147483649", -2147483647 - 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (SfzValues::readInteger (c.text), c.value) << c.text;

    EXPECT_DOUBLE_EQ (SfzValues::readReal ("-6"), -6.0);
    EXPECT_TRUE (std::isfinite (SfzValues::readReal ("1e999")));
    // An exponent the framework's reader cannot hold is no number.
    EXPECT_EQ (SfzValues::readReal ("3e1234567890"), 0.0);
    EXPECT_EQ (SfzValues::readReal ("1e-000000000001"), 0.0);
}

TEST (SfzPreprocessor, RemovesCommentsAsTheyAreWritten)
{
    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {
        { "a // b\nc", "a \nc" },
        { "a\r\nb\rc", "a\nb\nc" },
        { "a /* b */ c", "a   c" },
        { "a /* b\n c */ d /* e */ f", "a   d   f" },
        { "a /* unterminated\n<region> sample=x.wav", "a " },
        { "a/*/ b */c", "a c" },           // "/*/" does not close itself
        { "a/ /* x */* b", "a/  * b" },    // the space keeps a new comment from forming across the cut
        { "x // /* y\nz */ w", "x \nz */ w" }, // a line comment hides a block comment's start
    };
    for (const auto& c : cases)
        EXPECT_EQ (SfzPreprocessor::removeComments (c.text), c.expected) << c.text;
}

TEST (SfzPreprocessor, ReplacesDefinitionsLongestNameFirst)
{
    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {
        { "#define $LO 36\nlokey=$LO", "\nlokey=36" },
        { "#define $K 1\n#define $K10 2\nkey=$K10 vel=$K", "\n\nkey=2 vel=1" },
        { "#define $LONGKEY $K\n#define $K 69\nlokey=$LONGKEY", "\n\nlokey=69" }, // a value's shorter name too
        { "#define $K 69\n#define $LONGKEY $K\nlokey=$LONGKEY", "\n\nlokey=69" },
        { "#define $A $B\n#define $B $A\nx=$A y=$B", "\n\nx=$A y=$A" },          // equal lengths: in file order
        { "#define $K $K\nx=$K", "\nx=$K" },
        { "#define $SHORT 1\n#define $S $SHORT\nx=$S", "\n\nx=$SHORT" },   // a longer name is replaced before
        { "#DEFINE $A  hello world \nx=$A", "\nx=hello world" },
        { "#define $T\t5\nx=$T", "\nx=$T" },        // only a space separates name and value
        { "#define $lower 1\nx=$LOWER", "\nx=$LOWER" }, // names match case-sensitively
        { "#include \"other.sfz\"\n<region>", "\n<region>" },
        { "  <group>  \n", "<group>" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (SfzPreprocessor::process (c.text).value_or ("<refused>"), c.expected) << c.text;
}

TEST (SfzPreprocessor, ExpandsChainsOnlyWithinTheSizeLimit)
{
    // Each definition's value names the next shorter one twice: the text would double 40 times, and is
    // refused instead; a short chain expands in full.
    const auto name = [] (int length) { return "$" + std::string ((size_t) length, 'B'); };
    const auto chain = [&] (int links)
    {
        std::string text = "#define " + name (1) + " xx\n";
        for (int length = 2; length <= links; ++length)
            text += "#define " + name (length) + " " + name (length - 1) + name (length - 1) + "\n";
        return text + "sample=" + name (links);
    };
    EXPECT_FALSE (SfzPreprocessor::process (chain (41)).has_value());
    EXPECT_EQ (SfzPreprocessor::process (chain (4)).value_or ("<refused>"), std::string (4, '\n') + "sample=" + std::string (16, 'x'));

    // A long value used often enough to pass the output limit is refused.
    const std::string longValue (1 << 10, 'v');
    std::string growing = "#define $V " + longValue + "\n";
    for (size_t used = 0; used * longValue.size() <= SfzPreprocessor::maxExpandedBytes; ++used)
        growing += "$V ";
    EXPECT_FALSE (SfzPreprocessor::process (growing).has_value());

    // Many definitions over a large text, and a long name over a text that nearly matches it everywhere,
    // are expanded, each in one pass.
    std::string many (3 << 20, 'x');
    for (int i = 0; i < 2000; ++i)
        many += "\n#define $d" + std::to_string (i) + " v";
    many += "\n$d1999$d7";
    const auto expanded = SfzPreprocessor::process (many);
    ASSERT_TRUE (expanded.has_value());
    EXPECT_EQ (expanded->substr (expanded->size() - 2), "vv");

    const std::string nearly ((size_t) 1 << 20, 'a');
    EXPECT_EQ (SfzPreprocessor::process ("#define " + nearly + "b hit\n" + nearly + "b" + nearly).value_or ("<refused>"),
               "\nhit" + nearly);
}

TEST (SfzParser, MergesGlobalGroupAndRegionOpcodes)
{
    const auto instrument = parseText ("<global> volume=-3 pan=10\n"
                                       "<group> pan=20 lovel=64\n"
                                       "<region> sample=a.wav pan=30\n"
                                       "<region> sample=b.wav\n"
                                       "<group> hikey=70\n"
                                       "<REGION> SAMPLE=c.wav\n"
                                       "<global> tune=5\n"
                                       "<Region> sample=d.wav\n");
    ASSERT_EQ (instrument.regions.size(), 4u);
    const auto& a = instrument.regions[0];
    EXPECT_EQ (opcode (a, "volume"), "-3");
    EXPECT_EQ (opcode (a, "pan"), "30");
    EXPECT_EQ (opcode (a, "lovel"), "64");
    EXPECT_EQ (opcode (instrument.regions[1], "pan"), "20");
    EXPECT_EQ (opcode (instrument.regions[2], "lovel"), "<absent>"); // a new group starts empty
    EXPECT_EQ (opcode (instrument.regions[2], "hikey"), "70");
    EXPECT_EQ (opcode (instrument.regions[2], "sample"), "c.wav");
    EXPECT_EQ (opcode (instrument.regions[3], "volume"), "<absent>"); // a new global clears global and group
    EXPECT_EQ (opcode (instrument.regions[3], "hikey"), "<absent>");
    EXPECT_EQ (opcode (instrument.regions[3], "tune"), "5");
}

TEST (SfzParser, ReadsValuesHeadersAndTheDefaultPathAsWritten)
{
    const auto instrument = parseText ("<region> sample=My Piano\\C4   soft.wav lokey=c4\n"
                                       "<region>sample=lost.wav\n"              // a glued header names nothing
                                       "<region> key=60\n"                     // no sample: not a region
                                       "<curve> sample=curve.wav\n"            // unknown header: opcodes ignored
                                       "<control> default_path=..\\samples\\ sample=ignored.wav\n"
                                       "<control> default_path=first\\ \n<control> default_path=last\\\n");
    ASSERT_EQ (instrument.regions.size(), 1u);
    EXPECT_EQ (opcode (instrument.regions[0], "sample"), "My Piano\\C4 soft.wav");
    EXPECT_EQ (opcode (instrument.regions[0], "lokey"), "c4");
    EXPECT_EQ (instrument.defaultPath, "last\\");
}
