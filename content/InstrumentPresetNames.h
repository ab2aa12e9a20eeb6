#pragma once

#include "content/InstrumentCategories.h"
#include "presets/PresetFolder.h"

#include <juce_core/juce_core.h>

#include <vector>

// Gives each SFZ instrument of a library run preset names of its own. The category rules give many
// files one name (every electric bass is "Basses - Electric Bass"); that name stays with one file: the
// first in ranked order, or, when its preset exists already, the first that was there before the
// preset was written, so that a pack installed later never takes over a name. Every other file gets a
// name from its own file name ("Basses - Picked Bass YR").
namespace InstrumentPresetNames
{
    // files in ranked order, presetsOf[i] what files[i] becomes; each planned name is replaced by the
    // name its preset is saved under (without control characters, as a preset name never has).
    void assign (const juce::Array<juce::File>& files, std::vector<std::vector<InstrumentCategories::PlannedPreset>>& presetsOf,
                 const PresetFolder& presets);

    // A file name made readable: "_" as spaces, words of run-together capitals apart, and unless
    // withDate, no release date at its end: "PickedBassYR 20190930" gives "Picked Bass YR".
    juce::String readableFileName (const juce::String& stem, bool withDate);
}
