#pragma once

#include <juce_core/juce_core.h>

// A preset renamed to a name the file system takes for its own name: one that differs only in letter
// case on a file system that ignores case (exFAT, FAT, a case-folded folder). A rename straight to
// it would find the name taken by the preset itself, or do nothing; so the file goes through a
// hidden name that records the name it is on its way to, under the presets folder's lock. A process
// that dies between the steps leaves the preset under that hidden name, and the next start puts it
// under the name it was going to.
namespace SameFileRename
{
    juce::Result rename (const juce::File& presetsFolder, const juce::File& source, const juce::File& destination);

    // Puts every preset that an interrupted rename left under its hidden name under the name it was
    // going to; one whose name something else took since stays hidden (logged) until a later start.
    void finishInterrupted (const juce::File& presetsFolder, juce::uint32 lockDeadline);

    // The hidden name's prefix, before the preset file's name.
    static constexpr const char* hiddenPrefix = ".renaming.";
}
