#pragma once

#include "platform/FileKind.h"

#include <juce_core/juce_core.h>

#include <map>

// The presets that a run writing a set of presets (the factory install, a generator run that replaces
// earlier generated presets) makes way for. None leaves the list before the run has written: a preset of
// the run that takes the name of one of them is written over it (its old bytes kept in the Replaced
// folder), and those the run took no name from move aside only once the whole run is written. Each is
// known by the file it was when the run began, so a preset another process put under its name since is
// never taken for it.
class ReplaceablePresets
{
public:
    ReplaceablePresets() = default;
    explicit ReplaceablePresets (const juce::Array<juce::File>& files);

    // Whether the run may write over this file: it is one of the set and still the file it was. Either
    // way it is no longer the run's to move aside.
    bool claim (const juce::File& file);

    // The files of the set the run wrote over none of and that are still the files they were; the set is
    // empty afterwards.
    juce::Array<juce::File> takeLeftovers();

    int size() const noexcept { return (int) entries.size(); }

private:
    // By full path: the identity each file had when the run began.
    std::map<juce::String, Platform::FileIdentity> entries;
};
