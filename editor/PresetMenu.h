#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "presets/PresetInfo.h"

#include <functional>

// The preset bar's menu: every preset under a section (downloaded instruments, then Synth,
// Samples and Drums presets) and, inside it, a sub-menu per group. A name "Group - Title" sits
// in the group's sub-menu under its title; item id = index in the name list + 1. A category
// narrows the menu to its sections.
struct PresetMenu
{
    using InfoLookup = std::function<PresetInfo (const juce::String& name)>;

    // The category filter's choices, numbered as the items of its combo box.
    enum class Category { all = 1, synth, samples, drums };
    static const juce::StringArray categoryNames;

    juce::PopupMenu menu;
    // The item id of the current preset, 0 when it is not in the menu.
    int selectedId = 0;

    static PresetMenu build (const juce::StringArray& names, const InfoLookup& infoOf,
                             const juce::String& currentName, Category category = Category::all);

    // The names the menu of a category lists, in the order of the name list.
    static juce::StringArray shownNames (const juce::StringArray& names, const InfoLookup& infoOf, Category category);

    // The part of a name before its first " - ", empty when there is none or it starts the name.
    static juce::String groupOf (const juce::String& name);
    // "SYNTH", "SAMPLES" or "DRUMS" for an engine mode (anything unknown is Synth).
    static juce::String kindOfMode (int mode);
};
