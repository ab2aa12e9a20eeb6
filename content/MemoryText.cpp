/*
 * Escapes and unescapes the fields of the memory files. Each control character and each "%"
 * becomes "%" and two hex digits, and unescaping turns every such triple back while leaving any
 * other "%" as it is.
 */
#include "content/MemoryText.h"

namespace MemoryText
{
    juce::String escaped (const juce::String& field)
    {
        juce::String text;
        for (auto p = field.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;
            // A tab (9) is written as "%09" and "%" itself as "%25", so a written "%" is never
            // read as the start of an escape.
            if (c < 0x20 || c == '%')
                text << "%" << juce::String::toHexString ((int) c).paddedLeft ('0', 2);
            else
                text << juce::String::charToString (c);
        }
        return text;
    }

    juce::String unescaped (const juce::String& text)
    {
        // Text without "%" holds no escape and is returned whole.
        if (! text.containsChar ('%'))
            return text;

        juce::String field;
        for (int i = 0; i < text.length(); ++i)
        {
            // The bounds check needs two characters after the "%": "50%" and "%4" are copied as
            // they stand.
            if (text[i] == '%' && i + 2 < text.length() && juce::CharacterFunctions::getHexDigitValue (text[i + 1]) >= 0
                && juce::CharacterFunctions::getHexDigitValue (text[i + 2]) >= 0)
            {
                // The two digits give the character code back, so "0a" gives 10, a line break.
                field << juce::String::charToString ((juce::juce_wchar) text.substring (i + 1, i + 3).getHexValue32());
                i += 2;
            }
            else
            {
                field << juce::String::charToString (text[i]);
            }
        }
        return field;
    }
}
