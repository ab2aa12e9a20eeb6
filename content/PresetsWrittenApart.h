#pragma once

#include "engine/common/EngineTypes.h"
#include "engine/sampler/SampleZone.h"
#include "presets/PresetFolder.h"
#include "presets/PresetInfo.h"

#include <juce_data_structures/juce_data_structures.h>

#include <map>
#include <vector>

class AmbrelProcessor;

// The presets an import writes from its worker, one per instrument or kit it found: each holds the live
// sound as it was when the import started, with the sample defaults, the import's mode and the zones
// given, byte for byte what a save of that sound playing would write. The live sound is never touched.
class PresetsWrittenApart
{
public:
    // Copies the live parameters and harmonics: on the message thread.
    PresetsWrittenApart (AmbrelProcessor& processor, EngineMode mode);

    // On the worker: the names given are new ones (LibraryPresetName::unused).
    juce::Result write (const juce::String& name, const std::vector<SampleZone>& zones);

    // The presets written, with what the preset list shows of each: the message thread hands them to the
    // preset library once the import ended, so the list rebuilt then reads none of them back.
    const std::map<juce::String, PresetInfo>& getWritten() const noexcept { return written; }

private:
    juce::ValueTree parameters;
    std::vector<float> harmonics;
    std::map<juce::String, PresetInfo> written;
};
