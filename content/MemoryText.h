#pragma once

#include <juce_core/juce_core.h>

// The small text files in which the instrument library remembers what it learned about the packs: one
// record a line, fields apart by tabs. A path or preset name may hold any character but NUL: line
// breaks, tabs and "%" are written as %XX, so that a field never spans two.
namespace MemoryText
{
    juce::String escaped (const juce::String& field);

    // What escaped wrote; a "%" not followed by two hex digits stands for itself.
    juce::String unescaped (const juce::String& text);
}
