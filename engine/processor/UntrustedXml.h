#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

// Parses XML that comes from outside (host state, preset files, kit files). The framework's parser
// recurses once per nesting level, expands entities declared in a document type and loops for ever on a
// processing instruction followed by text inside an element, reads past the end of a text cut off
// inside a hexadecimal character reference, and its number reader overflows on exponents of many
// digits, so a hostile text could exhaust the stack or the memory, hang or misread; text that nests
// deeper than any of our documents, declares a document type, holds a processing instruction past the
// prolog, ends inside a hexadecimal character reference or holds an overlong exponent (NumberText) is
// refused before parsing.
class UntrustedXml
{
public:
    // States and presets nest three levels (root, zone list, zone); this leaves ample room.
    static constexpr int maxDepth = 32;

    // Null when the text is refused (see above) or does not parse.
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

    // The text of the framework's binary wrapper of XML (magic "VC2!", 32-bit little-endian text length,
    // UTF-8 text, zero byte), unwrapped as juce::AudioProcessor::getXmlFromBinary does: nothing unless the
    // data is longer than 8 bytes, starts with the magic and announces a length above 0; a length beyond
    // the data is cut to the bytes that are there. Nothing as well when the text is longer than
    // maxTextBytes (told before it is read) or is not valid UTF-8.
    static std::optional<juce::String> textFromBinary (const void* data, int sizeInBytes, int maxTextBytes);
};
