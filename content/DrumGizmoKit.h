#pragma once

#include "engine/sampler/SampleZone.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>
#include <vector>

// Reads the part of a DrumGizmo kit that a sampler kit needs: each instrument's General MIDI note (from
// its name, else its file name), its loudest velocity sample and, of that sample's audio files, the
// one of the instrument's main channel. Kit and instrument files are untrusted: only regular files up
// to maxXmlBytes are read, and every file they name must lie inside the kit's folder.
namespace DrumGizmoKit
{
    static constexpr juce::int64 maxXmlBytes = 8 * 1024 * 1024;

    // The kit file of a folder: the first XML file below it (by path, links not followed) whose root
    // element is "drumkit". A Hydrogen kit's drumkit.xml (root "drumkit_info") is not one. Nothing when
    // there is none.
    std::optional<juce::File> find (const juce::File& folder);
}

// The kit's zones in instrument order, one per note: the first instrument that maps to a note wins.
// Instruments and samples that cannot be used, an audio file the sample reader cannot open among them,
// are counted as skipped; mapped + skipped is the kit's instrument count. Files named by the kit must
// lie inside confinedTo (the kit file's own folder when that is not given).
std::vector<SampleZone> parseDrumGizmoKit (const juce::File& kitFile, juce::AudioFormatManager& formats, int& mapped,
                                           int& skipped, const juce::File& confinedTo = {});
