/*
 * Measures the loudness of a patch snapshot on a private copy of every value the synth parameter
 * push reads. The constructor maps each parameter ID to its place in the snapshot order, makes one
 * atomic value per ID, and points the push's mod-slot and drawbar slots at those values. measure
 * then stores the snapshot into them, rebuilds the wavetables, seeds the probe and hands it a
 * callback that pushes the copied parameters into its synth.
 */
#include "engine/processor/DetachedGainProbe.h"
#include "engine/common/ParameterLayout.h"

namespace
{
    // emplace keeps the first index of a repeated ID, so a later duplicate is never found by ID.
    std::map<juce::String, size_t> indexById (const juce::StringArray& parameterIds)
    {
        std::map<juce::String, size_t> index;
        for (int i = 0; i < parameterIds.size(); ++i)
            index.emplace (parameterIds[i], (size_t) i);
        return index;
    }
}

// The push looks its values up once, while it is built, so the index and the values exist before it.
DetachedGainProbe::DetachedGainProbe (const juce::StringArray& parameterIds)
    : indexOfId (indexById (parameterIds)),
      values (std::make_unique<std::atomic<float>[]> ((size_t) parameterIds.size())),
      push ({ [this] (const char* id) { return find (id); }, modSourceValues, modDestValues, modAmountValues,
              drawbarValues, smoothedBright, smoothedMotion, smoothedPresence, hostBpm, &harmonicBank })
{
    using namespace ParameterLayoutFamilies;
    // An ID missing from the list leaves nullptr in its slot.
    auto writable = [this] (const juce::String& id) { return const_cast<std::atomic<float>*> (find (id)); };
    for (int n = 1; n <= numModSlots; ++n)
    {
        modSourceValues[(size_t) n - 1] = writable (modSourceId (n));
        modDestValues[(size_t) n - 1] = writable (modDestinationId (n));
        modAmountValues[(size_t) n - 1] = writable (modAmountId (n));
    }
    for (int n = 1; n <= numDrawbars; ++n)
        drawbarValues[(size_t) n - 1] = writable (drawbarId (n));
}

const std::atomic<float>* DetachedGainProbe::find (const juce::String& parameterId) const
{
    const auto found = indexOfId.find (parameterId);
    return found != indexOfId.end() ? &values[found->second] : nullptr;
}

float DetachedGainProbe::measure (const PatchSnapshot& patch)
{
    // Only the shorter length is copied: with 200 IDs and 180 raw values, slots 180 to 199 keep
    // whatever they last held.
    const auto count = juce::jmin (patch.rawValues.size(), indexOfId.size());
    for (size_t i = 0; i < count; ++i)
        values[i].store (patch.rawValues[i], std::memory_order_relaxed);
    smoothedBright.store (patch.smoothedBright);
    smoothedMotion.store (patch.smoothedMotion);
    smoothedPresence.store (patch.smoothedPresence);
    hostBpm.store (patch.hostBpm);
    harmonicBank.rebuild (patch.harmonics.data(), (int) patch.harmonics.size());
    // Seeding from the snapshot makes the same patch give the same gain on every measurement.
    probe.setRandomSeed (patch.voiceSeed);

    // Without a COMP_AMOUNT parameter the probe measures with a compressor amount of 0.
    const auto* compressor = find ("COMP_AMOUNT");
    return probe.measure ([this] (VeskSynthesiser& synth) { push.pushSynth (synth); },
                          compressor != nullptr ? compressor->load() : 0.0f);
}
