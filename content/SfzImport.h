#pragma once

#include "content/SfzSampleReport.h"
#include "engine/sampler/SampleOpenCheck.h"
#include "engine/sampler/SampleZone.h"

#include <optional>
#include <vector>

// The SFZ import behind AmbrelProcessor::parseSfz, for a caller that imports many instruments over
// shared samples (the instrument library): it passes one check for all of them, so that each sample is
// opened once in the whole run. error and samples are what parseSfz leaves in sfzError and sfzSamples.
namespace SfzImport
{
    bool parse (const juce::File& sfzFile, std::vector<SampleZone>& zonesOut, juce::String& error,
                SfzSampleReport& samples, SampleOpenCheck& audio);

    // The sample of the instrument's first region whose sample is there: the first zone's sample of
    // what parse makes of it, found without opening any sample. Nothing when there is none.
    std::optional<juce::File> firstSample (const juce::File& sfzFile);
}
