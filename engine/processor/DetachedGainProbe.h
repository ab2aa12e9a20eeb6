#pragma once

#include "engine/processor/ParameterPush.h"
#include "engine/processor/PatchSnapshot.h"
#include "engine/processor/PresetGainProbe.h"
#include "engine/synth/HarmonicWavetableBank.h"

#include <map>
#include <memory>

// A loudness probe with a private copy of everything the measurement reads: it measures a snapshot
// exactly as the processor's own probe measures the live parameters, on whichever thread calls it,
// so that several can measure at once. One thread at a time uses one probe.
class DetachedGainProbe
{
public:
    // The IDs give the order of a snapshot's raw values.
    explicit DetachedGainProbe (const juce::StringArray& parameterIds);

    float measure (const PatchSnapshot& patch);

private:
    const std::atomic<float>* find (const juce::String& parameterId) const;

    std::map<juce::String, size_t> indexOfId;
    std::unique_ptr<std::atomic<float>[]> values;
    ParameterPushSources::ModSlotValues modSourceValues {}, modDestValues {}, modAmountValues {};
    ParameterPushSources::DrawbarValues drawbarValues {};
    std::atomic<float> smoothedBright { 0.0f }, smoothedMotion { 0.0f }, smoothedPresence { 0.0f };
    std::atomic<double> hostBpm { 0.0 };
    HarmonicWavetableBank harmonicBank;
    ParameterPush push;
    PresetGainProbe probe;

    JUCE_DECLARE_NON_COPYABLE (DetachedGainProbe)
};
