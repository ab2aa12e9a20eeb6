#pragma once

#include "presets/CurrentPresetName.h"

#include <juce_core/juce_core.h>

// What the window last showed of the sound, against which each frame asks whether the sound changed
// since: the zones (the processor's loader generation moves on at every preset load, state restore,
// import, clear and zone edit) and the current preset (its name, its unsaved mark and its count of
// loads and saves, which a reload of the same preset moves on). Whatever caused the change (the bar,
// a menu, a host, an import, an AI reply, a generator run), every view that shows the sound follows it
// from here, once per frame.
class ShownSound
{
public:
    struct Now
    {
        int loaderGeneration = 0;
        CurrentPresetName::Whole preset;
        juce::uint32 presetLoadsAndSaves = 0;
    };

    struct Changes
    {
        bool zones = false;
        bool preset = false;
        bool any() const noexcept { return zones || preset; }
    };

    // What moved since the last call, which takes now as shown. The first call reports everything.
    Changes follow (const Now& now);

private:
    Now shown;
    bool showing = false;
};
