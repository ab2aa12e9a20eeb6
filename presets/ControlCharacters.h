#pragma once

#include <juce_core/juce_core.h>

// Control characters (C0, DEL and C1) in texts that end up in a request: in a header they would
// start a new header, in JSON the framework writes some of them in forms JSON does not have.
namespace ControlCharacters
{
    bool isControl (juce::juce_wchar c) noexcept;
    bool containsAny (const juce::String& text);
    juce::String removeAll (const juce::String& text);
}
