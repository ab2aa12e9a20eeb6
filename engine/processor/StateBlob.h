#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "presets/PresetFile.h"

#include <memory>

// The state a host hands back when it opens a project, read whole or not at all. Hosts keep what
// they were given, so a state that is cut short, of another program, or far larger than any state
// we write is damage, and restoring it would replace the user's sound, zones and preset name by
// defaults: such a state changes nothing.
class StateBlob
{
public:
    // A real state is a few kilobytes, a megabyte with thousands of zones: none is larger than a
    // preset file may be, and parsing one that is takes the host's thread for seconds.
    static constexpr int maximumTextBytes = (int) PresetFile::maxFileBytes;

    // The state's root element, or null when the data is refused: a text longer than
    // maximumTextBytes (refused before it is read), no framework wrapper, a text UntrustedXml refuses,
    // a root of another type than the tree's, a root not closed by its end tag (the text was cut), or
    // no PARAM with a value for a parameter of the tree. The host may call this on a thread of its
    // own while the message thread replaces the tree's state (a preset): the tree is read through
    // the copy it makes under its own lock.
    static std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes,
                                                   juce::AudioProcessorValueTreeState& tree);
};
