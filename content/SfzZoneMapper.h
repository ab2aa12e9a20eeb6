#pragma once

#include "content/SamplePathResolver.h"
#include "content/SfzParser.h"
#include "content/SfzSampleReport.h"
#include "engine/sampler/SampleOpenCheck.h"
#include "engine/sampler/SampleZone.h"

#include <optional>
#include <vector>

// Turns an SFZ instrument's merged regions into sampler zones: one zone per playable region whose
// sample file is found and opens as audio, in file order, with the outer key ranges widened afterwards.
class SfzZoneMapper
{
public:
    struct Result
    {
        std::vector<SampleZone> zones;
        SfzSampleReport samples;
    };

    // Each sample file is opened once, however many regions name it.
    static Result map (const SfzInstrument& instrument, const SamplePathResolver& samples, SampleOpenCheck& audio);

    // The sample of the first zone map would make, judged without opening any sample: the file of
    // the first playable region whose sample is there.
    static std::optional<juce::File> firstSample (const SfzInstrument& instrument, const SamplePathResolver& samples);

    // The lowest and highest key ranges reach 24 keys below the lowest root and 30 above the highest,
    // so that an instrument sampled over a few octaves still plays across the keyboard.
    static void widenOuterRanges (std::vector<SampleZone>& zones);

private:
    static bool isPlayable (const SfzRegion& region, bool& releaseTrigger);
    static bool applyKeys (const SfzRegion& region, SampleZone& zone);
    static void applyLevels (const SfzRegion& region, SampleZone& zone);
    static void applyLoop (const SfzRegion& region, SampleZone& zone);
};
