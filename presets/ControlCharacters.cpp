#include "presets/ControlCharacters.h"

namespace ControlCharacters
{
    bool isControl (juce::juce_wchar c) noexcept { return c < 0x20 || (c >= 0x7f && c <= 0x9f); }

    bool containsAny (const juce::String& text)
    {
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            if (isControl (*p))
                return true;
        return false;
    }

    juce::String removeAll (const juce::String& text)
    {
        // Names from files are cleaned by the thousand at every start; most hold nothing to remove.
        if (! containsAny (text))
            return text;

        juce::String kept;
        kept.preallocateBytes (text.getNumBytesAsUTF8());
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            if (! isControl (*p))
                kept << juce::String::charToString (*p);
        return kept;
    }
}
