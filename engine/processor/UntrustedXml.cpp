#include "engine/processor/UntrustedXml.h"

#include "engine/common/NumberText.h"

#include <algorithm>
#include <cctype>

namespace
{
    constexpr juce::uint32 binaryMagic = 0x21324356;
    constexpr int binaryHeaderBytes = 8;

    bool startsWith (const char* position, const char* end, const char* prefix)
    {
        const auto length = std::strlen (prefix);
        return (size_t) (end - position) >= length && std::memcmp (position, prefix, length) == 0;
    }

    // Where the construct starting at position ends (just past its terminator), or end.
    const char* skipPast (const char* position, const char* end, const char* terminator)
    {
        const auto length = std::strlen (terminator);
        for (; position < end; ++position)
            if (startsWith (position, end, terminator))
                return position + length;
        return end;
    }

    // Where the root element starts: after white space, comments and processing instructions (the XML
    // declaration among them), the same things the parser skips there.
    const char* endOfProlog (const char* position, const char* end)
    {
        while (position < end)
        {
            if (std::isspace ((unsigned char) *position))
                ++position;
            else if (startsWith (position, end, "<!--"))
                position = skipPast (position + 4, end, "-->");
            else if (startsWith (position, end, "<?"))
                position = skipPast (position + 2, end, "?>");
            else
                break;
        }
        return position;
    }

    // A processing instruction followed by text inside an element sends the framework's parser round
    // the same characters for ever. Our documents have none past the prolog, so "<?" anywhere after
    // it, whatever the parser would take it for, refuses the text.
    bool hasProcessingInstructionPastProlog (const char* text, const char* end)
    {
        static constexpr char opening[] = "<?";
        const auto* prologEnd = endOfProlog (text, end);
        return std::search (prologEnd, end, opening, opening + 2) != end;
    }

    // A hexadecimal character reference that the text's end cuts off ("&#x4" as its last characters)
    // sends the framework's parser past the end of the text.
    bool endsInHexReference (const char* text, const char* end)
    {
        constexpr int maxHexDigits = 8; // the parser stops by itself after these
        auto position = end;
        for (int digits = 0; digits < maxHexDigits && position > text && std::isxdigit ((unsigned char) position[-1]); ++digits)
            --position;
        return position - text >= 3 && position[-3] == '&' && position[-2] == '#' && (position[-1] == 'x' || position[-1] == 'X');
    }

    // Reads tags the way the parser will: quoted attribute values may hold '>' and "/>", comments and
    // CDATA sections hold anything, processing instructions (the XML declaration) nest nothing.
    bool isSafeToParse (const char* text, const char* end)
    {
        if (hasProcessingInstructionPastProlog (text, end) || endsInHexReference (text, end)
            || NumberText::hasOverlongExponent (text, (size_t) (end - text)))
            return false;

        int depth = 0;
        for (auto* position = text; position < end;)
        {
            if (*position != '<')
            {
                ++position;
                continue;
            }
            if (startsWith (position, end, "<!--"))
                position = skipPast (position + 4, end, "-->");
            else if (startsWith (position, end, "<![CDATA["))
                position = skipPast (position + 9, end, "]]>");
            else if (startsWith (position, end, "<!"))
                return false;
            else if (startsWith (position, end, "<?"))
                position = skipPast (position + 2, end, "?>");
            else if (startsWith (position, end, "</"))
            {
                depth = juce::jmax (0, depth - 1);
                position = skipPast (position + 2, end, ">");
            }
            else
            {
                if (++depth > UntrustedXml::maxDepth)
                    return false;

                char quote = 0;
                for (++position; position < end; ++position)
                {
                    if (quote != 0)
                        quote = *position == quote ? 0 : quote;
                    else if (*position == '"' || *position == '\'')
                        quote = *position;
                    else if (*position == '>')
                    {
                        if (position[-1] == '/')
                            --depth;
                        ++position;
                        break;
                    }
                }
            }
        }
        return true;
    }
}

std::unique_ptr<juce::XmlElement> UntrustedXml::parse (const juce::String& text)
{
    const auto* utf8 = text.toRawUTF8();
    if (! isSafeToParse (utf8, utf8 + text.getNumBytesAsUTF8()))
        return {};
    return juce::parseXML (text);
}

std::optional<juce::String> UntrustedXml::textFromBinary (const void* data, int sizeInBytes, int maxTextBytes)
{
    if (data == nullptr || sizeInBytes <= binaryHeaderBytes || juce::ByteOrder::littleEndianInt (data) != binaryMagic)
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (length <= 0)
        return {};

    const auto* text = static_cast<const char*> (data) + binaryHeaderBytes;
    const auto textBytes = juce::jmin (sizeInBytes - binaryHeaderBytes, length);
    // A string of broken UTF-8 lets the framework's character walks run past its end.
    if (textBytes > maxTextBytes || ! juce::CharPointer_UTF8::isValidString (text, textBytes))
        return {};
    return juce::String::fromUTF8 (text, textBytes);
}
