/*
 * Checks that UntrustedXml::parse refuses text before parsing it: nesting past maxDepth, document
 * types, stray processing instructions, text cut off inside a character reference and overlong
 * exponents are all refused, while ordinary states, comments, CDATA and references still parse.
 * textFromBinary is checked on the blob that copyXmlToBinary writes. It must cut a claimed length
 * to the bytes present, and it counts its cap against the text that would be read. Its result goes
 * through parse, so the depth limit holds for binary states too, and PresetFile::read is shown to
 * take the same path.
 */
#include "engine/processor/UntrustedXml.h"
#include "presets/PresetFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <limits>

namespace
{
    // nested (2) gives "<a><a></a></a>"; the optional tags let a case put attributes in each
    // opening tag.
    juce::String nested (int depth, const juce::String& openTag = "<a>", const juce::String& closeTag = "</a>")
    {
        return juce::String::repeatedString (openTag, depth) + juce::String::repeatedString (closeTag, depth);
    }
}

TEST (UntrustedXmlTest, RefusesDeepNestingAndDocumentTypesBeforeParsing)
{
    const auto limit = UntrustedXml::maxDepth;
    const struct { const char* what; juce::String text; bool parses; } cases[] {
        { "a state", "<?xml version=\"1.0\"?><Parameters a=\"1\"><PARAM id=\"x\" value=\"1\"/><SAMPLER_ZONES><ZONE/></SAMPLER_ZONES></Parameters>", true },
        { "at the limit", nested (limit), true },
        { "one deeper", nested (limit + 1), false },
        { "siblings do not add up", "<r>" + juce::String::repeatedString ("<a><b/></a>", 1000) + "</r>", true },
        { "quoted tag ends do not hide depth", nested (limit + 1, "<a x=\"/>\" y='>'>"), false },
        { "comments and CDATA hold anything", "<r><!-- </r></r><a --><![CDATA[</r></r>]]>" + nested (limit - 1) + "</r>", true },
        { "tags inside a comment do not count", "<r><!--" + juce::String::repeatedString ("<a>", 100) + "-->" + "</r>", true },
        { "document type", "<!DOCTYPE r [<!ENTITY e \"x\">]><r a=\"&e;\"/>", false },
        { "unterminated deep text", juce::String::repeatedString ("<a>", 100000), false },
        { "not XML", "plain words", false },
        { "declaration and instructions in the prolog", "<?xml version=\"1.0\"?>\n<!-- c --><?pi x?> <r/>", true },
        { "processing instruction before text in an element", "<t><?" "?>f", false },
        { "processing instruction hidden by an unquoted attribute", "<r><a b=c<?" "?>f</r>", false },
        { "processing instruction after the root", "<r/><?pi?>", false },
        // The parser reads past the end of a text cut off in a hexadecimal character reference.
        { "cut off in a hexadecimal reference", "<r>&#x4", false },
        { "cut off in an attribute's reference", "<r a=\"&#X", false },
        { "references", "<r a=\"&#x41;&#65;&amp;\">&#x42;</r>", true },
        // Its number reader overflows on exponents of more than nine digits.
        { "overlong exponent", "<r><PARAM id=\"GAIN\" value=\"4e1234567890\"/></r>", false },
        { "exponent of nine digits", "<r><PARAM id=\"GAIN\" value=\"4e-123456789\"/></r>", true },
    };
    // parse returns null for every refused text, so comparing with nullptr gives the expected
    // flag.
    for (const auto& c : cases)
        EXPECT_EQ (UntrustedXml::parse (c.text) != nullptr, c.parses) << c.what;
}

TEST (UntrustedXmlTest, UnwrapsTheBinaryFormLikeTheFramework)
{
    // Without a cap the limit is the largest int, so only the blob's own bounds apply; a refused
    // unwrap yields null just as a refused parse does.
    const auto fromBinary = [] (const void* data, int size, int maxTextBytes = std::numeric_limits<int>::max())
    {
        const auto text = UntrustedXml::textFromBinary (data, size, maxTextBytes);
        return text.has_value() ? UntrustedXml::parse (*text) : nullptr;
    };

    juce::MemoryBlock blob;
    // An empty Parameters element gives the smallest real blob.
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("Parameters"), blob);
    ASSERT_NE (fromBinary (blob.getData(), (int) blob.getSize()), nullptr);
    // Eight bytes hold only the header and the length, with no text at all.
    EXPECT_EQ (fromBinary (blob.getData(), 8), nullptr);
    EXPECT_EQ (fromBinary (nullptr, 100), nullptr);

    // A length beyond the data is cut to the bytes that are there.
    auto lying = blob;
    // Claims 2,147,483,647 text bytes, stored little-endian at bytes 4 to 7 where the real length
    // sits.
    const auto huge = juce::ByteOrder::swapIfBigEndian ((juce::uint32) 0x7fffffff);
    lying.copyFrom (&huge, 4, 4);
    EXPECT_NE (fromBinary (lying.getData(), (int) lying.getSize()), nullptr);

    // The cap counts the text that would be read: the bytes there, or fewer when the length says so.
    const auto textBytes = (int) blob.getSize() - 9;
    EXPECT_NE (fromBinary (blob.getData(), (int) blob.getSize(), textBytes), nullptr);
    EXPECT_EQ (fromBinary (blob.getData(), (int) blob.getSize(), textBytes - 1), nullptr);
    // The lying length is cut to all bytes after the header, and these include the terminating
    // zero, so the text is textBytes + 1 and over this cap.
    EXPECT_EQ (fromBinary (lying.getData(), (int) lying.getSize(), textBytes), nullptr);

    // Broken UTF-8 would let the framework's character walks run past the end of the text.
    const char brokenUtf8[] = { 'V', 'C', '2', '!', 1, 0, 0, 0, (char) 0xe3 };
    EXPECT_EQ (fromBinary (brokenUtf8, (int) sizeof (brokenUtf8)), nullptr);

    juce::MemoryBlock deep;
    // The framework's own parser builds this tree one level past the limit, so only the
    // unwrap-and-parse path refuses it.
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (nested (UntrustedXml::maxDepth + 1)), deep);
    EXPECT_EQ (fromBinary (deep.getData(), (int) deep.getSize()), nullptr);
}

TEST (UntrustedXmlTest, PresetFilesAreReadThroughIt)
{
    const TempFolder folder;
    const auto file = folder.child ("deep.xml");
    // 50,000 unclosed opening tags must be refused; the well-formed preset written next shows that
    // the same file then reads normally.
    ASSERT_TRUE (file.replaceWithText (juce::String::repeatedString ("<Parameters>", 50000)));
    EXPECT_EQ (PresetFile::read (file), nullptr);
    ASSERT_TRUE (file.replaceWithText ("<Parameters><PARAM id=\"GAIN\" value=\"0.5\"/></Parameters>"));
    EXPECT_NE (PresetFile::read (file), nullptr);
}
