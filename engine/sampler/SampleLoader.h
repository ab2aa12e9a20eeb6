#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include "engine/sampler/SampleZone.h"
#include "engine/sampler/VeskSampler.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

// Reads a zone list's audio into sampler sounds on the loader thread: the primed zones first (one per
// key range, so every range is playable early), then the rest within a memory budget. A run stops at
// its next check once the generation has moved on.
class SampleLoader
{
public:
    static constexpr double maxSampleSeconds = 30.0;

    enum class Outcome
    {
        pending,     // not reached (yet, or the run was stopped)
        loaded,
        unreadable,  // missing file, no reader, or a header no sample can have
        truncated,   // the read failed or came back short (a file that shrank while being read)
        tooLarge,    // one sample alone would exceed the whole budget
        overBudget,  // did not fit in what was left of the budget
        outOfMemory  // a primed zone past the ceiling, or an allocation failed
    };

    // One run's work: a copy of the zones (fields limited), the loading order and the primed flags.
    struct Task
    {
        std::vector<SampleZone> zones;
        std::vector<int> order;
        std::vector<bool> primed;
        int generation = 0;
    };

    static Task planTask (const std::vector<SampleZone>& zones, int generation);

    // Budget in MiB for a machine with this much physical memory: 60 % of it, at least 2457 (60 % of
    // 4 GiB), at most 16000.
    static int memoryBudgetMiB (std::uint64_t physicalMemoryBytes);

    // What primed zones, which may load beyond the budget, must still fit within: twice the budget, but
    // never closer than 1 GiB to the machine's physical memory.
    static std::int64_t primedCeilingBytes (std::uint64_t physicalMemoryBytes);

    SampleLoader (juce::AudioFormatManager& formatManager, VeskSampler& target, const std::atomic<int>& loaderGeneration);

    // The loader thread's body.
    void run (const Task& task);

    // What the latest run did with each zone of its list (indices as in the list).
    std::vector<Outcome> getOutcomes() const;
    bool hasFinished (int generation) const noexcept { return finishedGeneration.load() == generation; }

private:
    struct Allowance
    {
        std::int64_t budgetBytes = 0, primedCeilingBytes = 0, usedBytes = 0;
    };

    Outcome loadZone (const Task& task, int index, Allowance& memory);
    void setOutcome (int index, Outcome outcome);

    juce::AudioFormatManager& formats;
    VeskSampler& sampler;
    const std::atomic<int>& currentGeneration;

    mutable std::mutex outcomeLock;
    std::vector<Outcome> outcomes;
    std::atomic<int> finishedGeneration { -1 };
};
