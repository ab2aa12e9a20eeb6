#pragma once

#include "content/ContentImport.h"
#include "content/SfzSampleReport.h"
#include "engine/sampler/SampleZone.h"

#include <juce_core/juce_core.h>

#include <vector>

class AmbrelProcessor;

// Load SFZ: the instrument is parsed and its samples checked on the reading side; at the end its zones
// become the zone list in Sampler mode, and the processor's sfzError and sfzSamples tell how it went.
// An instrument that gives no zone, or a load cut short, leaves the sound as it was.
class SfzInstrumentLoad : public ContentImport
{
public:
    SfzInstrumentLoad (AmbrelProcessor& processor, const juce::File& sfzFile);

    void read (const std::atomic<bool>& stopRequested) override;
    void finish (bool whole) override;

    const juce::File& getFile() const noexcept { return sfzFile; }
    // The zones made, or -1 when none was.
    int getRegions() const noexcept { return regions; }

private:
    AmbrelProcessor& processor;
    const juce::File sfzFile;
    std::vector<SampleZone> zones;
    juce::String error;
    SfzSampleReport samples;
    bool parsed = false;
    int regions = -1;
};
