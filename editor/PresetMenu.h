#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "presets/PresetInfo.h"

#include <functional>

// The preset bar's menu: every preset under a section (downloaded instruments, then Synth,
// Samples and Drums presets) and, inside it, a sub-menu per group. A name "Group - Title" sits
// in the group's sub-menu under its title; item id = index in the name list + 1.
struct PresetMenu
{
    using InfoLookup = std::function<PresetInfo (const juce::String& name)>;

    juce::PopupMenu menu;
    // The item id of the current preset, 0 when it is not in the list.
    int selectedId = 0;

    static PresetMenu build (const juce::StringArray& names, const InfoLookup& infoOf,
                             const juce::String& currentName);

    // The part of a name before its first " - ", empty when there is none or it starts the name.
    static juce::String groupOf (const juce::String& name);
    // "SYNTH", "SAMPLES" or "DRUMS" for an engine mode (anything unknown is Synth).
    static juce::String kindOfMode (int mode);
};
