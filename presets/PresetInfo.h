#pragma once

#include <juce_core/juce_core.h>

// The facts about one preset that the preset list shows without loading it.
struct PresetInfo
{
    int mode = 0;
    bool favourite = false;
    bool isProtected = false;
    bool distributable = true;
    // Made by the preset generator, and so replaced by its next run unless a favourite.
    bool generated = false;
    juce::String source;

    // Reads the metadata attributes of a preset's root and the engine mode of its first MODE
    // parameter, rounded and clamped to a valid mode.
    static PresetInfo fromXml (const juce::XmlElement& root);
};
