#pragma once

#include "engine/common/EngineTypes.h"
#include "engine/sampler/SampleZone.h"
#include "presets/PresetFolder.h"

#include <juce_data_structures/juce_data_structures.h>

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

    // The names written, whose cached facts the message thread forgets once the import ended.
    const juce::StringArray& getWritten() const noexcept { return written; }

private:
    juce::ValueTree parameters;
    std::vector<float> harmonics;
    juce::StringArray written;
};
