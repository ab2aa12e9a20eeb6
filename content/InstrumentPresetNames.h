#pragma once

#include "content/InstrumentCategories.h"
#include "content/LibraryPresetOwners.h"

#include <juce_core/juce_core.h>

#include <vector>

// Gives each SFZ instrument of a library run preset names of its own. The category rules give many
// files one name (every electric bass is "Basses - Electric Bass"; every pack's Kit.sfz is "Sampled -
// Kit"). An existing preset stays with the instrument it plays; a name that is free goes to the first
// file that plans it, packs in the order they arrived and each pack's files in ranked order. Every other
// file gets the first free name made from its own file name ("Basses - Picked Bass YR", "Sampled - Kit
// (2)"), never one whose preset plays another instrument.
namespace InstrumentPresetNames
{
    struct Contender
    {
        LibraryPresetOwners::Instrument instrument;
        // When the file's pack arrived (nanoseconds); packs of equal arrival keep the ranked order.
        juce::int64 arrival = 0;
    };

    // files in ranked order, presetsOf[i] what files[i] becomes; each planned name is replaced by the
    // name its preset is saved under (without control characters, as a preset name never has).
    void assign (const std::vector<Contender>& files, std::vector<std::vector<InstrumentCategories::PlannedPreset>>& presetsOf,
                 LibraryPresetOwners& owners);

    // A file name made readable: "_" as spaces, words of run-together capitals apart, and unless
    // withDate, no release date at its end: "PickedBassYR 20190930" gives "Picked Bass YR".
    juce::String readableFileName (const juce::String& stem, bool withDate);
}
