/*
 * Plans and runs a sample load. planTask copies and limits the zones, marks one primed zone per
 * key range, and orders the work: primed zones first, then the other non-release zones, then
 * release zones. run walks that order on the loader thread and checks the shared generation before
 * each zone. loadZone opens each file, charges its decoded size to an Allowance, builds the sound
 * and adds it to the sampler. Per-zone outcomes sit behind a mutex for getOutcomes, and
 * finishedGeneration is stored only when every zone in the order has been handled.
 */
#include "engine/sampler/SampleLoader.h"
#include "engine/sampler/SampleFileReader.h"
#include "engine/sampler/SampleZoneLimits.h"
#include "platform/PhysicalMemory.h"

#include <cmath>
#include <limits>
#include <map>
#include <new>

namespace
{
    constexpr int primingVelocity = 80;
    // Worked budgets: 8 GiB of memory gives 8193 MiB, times 0.6, which is 4915 MiB. 2 GiB is
    // raised to the 4096 base, which gives 2457 MiB. 32 GiB gives 19661 MiB, which is limited to
    // 16000.
    constexpr std::int64_t minBudgetMiB = 2000, maxBudgetMiB = 16000, minBudgetBaseMiB = 4096;
    constexpr double budgetShare = 0.6;
    constexpr std::int64_t bytesPerMiB = 1 << 20;
    constexpr std::int64_t bytesPerFrameChannel = 4;
    // Primed zones may use up to twice the budget, but the ceiling always stays 1 GiB below
    // physical memory.
    constexpr std::int64_t primedCeilingBudgets = 2, memoryKeptFreeBytes = std::int64_t (1) << 30;
    juce::File fileOf (const juce::String& path)
    {
        // A relative path gives a default juce::File instead of one resolved against the working
        // folder.
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }

    juce::BigInteger notesOf (const SampleZone& zone)
    {
        // An inverted range (loKey above hiKey) leaves the set empty, so the sound applies to no
        // note. Keys 36..38 set bits 36, 37 and 38.
        juce::BigInteger notes;
        if (zone.loKey <= zone.hiKey)
            notes.setRange (zone.loKey, zone.hiKey - zone.loKey + 1, true);
        return notes;
    }

    // The zone's sound, reading every channel or only the one the zone names; null when the read fails.
    VeskSamplerSound::Ptr makeSound (const SampleZone& zone, juce::AudioFormatReader& reader, int frames)
    {
        const auto channels = (int) reader.numChannels;
        // The default sourceChannel of -1, or a channel the file does not have, loads every
        // channel through the reader constructor.
        if (zone.sourceChannel < 0 || zone.sourceChannel >= channels)
            return new VeskSamplerSound (zone.name, reader, notesOf (zone), zone.rootNote,
                                         SampleLoader::maxSampleSeconds);

        juce::AudioBuffer<float> single (1, frames);
        // The other channels get null destinations, so the reader writes only the named channel
        // into the one-channel buffer.
        std::vector<float*> destinations ((size_t) channels, nullptr);
        destinations[(size_t) zone.sourceChannel] = single.getWritePointer (0);
        // frames already comes capped at maxSampleSeconds by loadZone.
        if (! reader.read (destinations.data(), channels, 0, frames))
            return nullptr;
        return new VeskSamplerSound (zone.name, single, reader.sampleRate, notesOf (zone), zone.rootNote);
    }
}

SampleLoader::Task SampleLoader::planTask (const std::vector<SampleZone>& zones, int generation)
{
    Task task;
    task.generation = generation;
    // Limiting each zone here means that keys, velocities and channels are in range for all the
    // steps that follow.
    for (const auto& zone : zones)
        task.zones.push_back (limitZoneFields (zone));

    const auto count = (int) task.zones.size();
    task.primed.assign ((size_t) count, false);

    // One primed zone per key range: the layer whose velocity middle lies closest to a medium touch.
    std::map<std::pair<int, int>, int> primedForRange;
    // Example: a layer with velocities 1..64 has its middle at 32, a distance of 48; a layer with
    // 65..127 has its middle at 96, a distance of 16, so the second layer is primed. The middle
    // uses integer division.
    const auto distance = [&task] (int i)
    {
        const auto& zone = task.zones[(size_t) i];
        return std::abs ((zone.loVel + zone.hiVel) / 2 - primingVelocity);
    };
    for (int i = 0; i < count; ++i)
    {
        const auto& zone = task.zones[(size_t) i];
        // Release zones are never primed, and they are loaded last.
        if (zone.release)
            continue;
        // Ranges are keyed by the exact (loKey, hiKey) pair, so overlapping but different ranges
        // each get their own primed zone. Because the test is a strict "<", a tie keeps the
        // earlier zone.
        const auto [entry, inserted] = primedForRange.try_emplace ({ zone.loKey, zone.hiKey }, i);
        if (! inserted && distance (i) < distance (entry->second))
            entry->second = i;
    }
    for (const auto& entry : primedForRange)
        task.primed[(size_t) entry.second] = true;

    // The three passes place each index exactly once and keep the list order within each group.
    for (int i = 0; i < count; ++i)
        if (task.primed[(size_t) i])
            task.order.push_back (i);
    for (int i = 0; i < count; ++i)
        if (! task.primed[(size_t) i] && ! task.zones[(size_t) i].release)
            task.order.push_back (i);
    for (int i = 0; i < count; ++i)
        if (task.zones[(size_t) i].release)
            task.order.push_back (i);
    return task;
}

int SampleLoader::memoryBudgetMiB (std::uint64_t physicalMemoryBytes)
{
    // The +1 is always added, so 8 GiB counts as 8193 MiB.
    const auto totalMiB = (std::int64_t) (physicalMemoryBytes >> 20) + 1;
    const auto budget = (std::int64_t) ((double) juce::jmax (totalMiB, minBudgetBaseMiB) * budgetShare);
    return (int) juce::jlimit (minBudgetMiB, maxBudgetMiB, budget);
}

std::int64_t SampleLoader::primedCeilingBytes (std::uint64_t physicalMemoryBytes)
{
    const auto budgetBytes = (std::int64_t) memoryBudgetMiB (physicalMemoryBytes) * bytesPerMiB;
    // The value is clamped before the signed cast so that a huge reported size cannot turn
    // negative.
    const auto physical = (std::int64_t) juce::jmin (physicalMemoryBytes, (std::uint64_t) std::numeric_limits<std::int64_t>::max());
    // At 8 GiB, twice the 4915 MiB budget is 9830 MiB, but physical memory minus 1 GiB is 7168
    // MiB, so the ceiling is 7168 MiB. Below 1 GiB of memory the ceiling is 0.
    return juce::jmax (std::int64_t (0), juce::jmin (primedCeilingBudgets * budgetBytes, physical - memoryKeptFreeBytes));
}

SampleLoader::SampleLoader (juce::AudioFormatManager& formatManager, VeskSampler& target,
                            const std::atomic<int>& loaderGeneration)
    : formats (formatManager), sampler (target), currentGeneration (loaderGeneration)
{
}

void SampleLoader::run (const Task& task)
{
    {
        const std::lock_guard<std::mutex> guard (outcomeLock);
        // Every zone starts as pending, sized to this task, so getOutcomes shows unreached zones
        // as pending while the run goes on or after it stops.
        outcomes.assign (task.zones.size(), Outcome::pending);
    }

    const auto physical = Platform::totalPhysicalMemoryBytes();
    Allowance memory { (std::int64_t) memoryBudgetMiB (physical) * bytesPerMiB, primedCeilingBytes (physical), 0 };
    for (const auto index : task.order)
    {
        // A superseded run returns at once. Its remaining zones stay pending and
        // finishedGeneration is left unchanged.
        if (currentGeneration.load() != task.generation)
            return;

        // The default is outOfMemory, so a bad_alloc thrown from any step of loadZone records that
        // outcome.
        auto outcome = Outcome::outOfMemory;
        try
        {
            outcome = loadZone (task, index, memory);
        }
        catch (const std::bad_alloc&)
        {
            // Opening the file allocates too (a reader's metadata, its buffers): whatever step ran out,
            // only this zone is lost.
        }
        // pending here means the generation changed after the sound was built; that sound is not
        // added and the run ends.
        if (outcome == Outcome::pending)
            return;
        setOutcome (index, outcome);
    }
    finishedGeneration.store (task.generation);
}

SampleLoader::Outcome SampleLoader::loadZone (const Task& task, int index, Allowance& memory)
{
    const auto& zone = task.zones[(size_t) index];
    const auto primed = task.primed[(size_t) index];
    // Primed zones are measured against the ceiling; all other zones are measured against the
    // budget.
    const auto limit = primed ? memory.primedCeilingBytes : memory.budgetBytes;
    const auto notEnoughRoom = [&] (bool beyondBudget)
    {
        // Exceeding the whole budget is tooLarge even for a primed zone. Otherwise a primed zone
        // reports outOfMemory and any other zone reports overBudget.
        return beyondBudget ? Outcome::tooLarge : primed ? Outcome::outOfMemory : Outcome::overBudget;
    };

    // A compressed file's size is known only once decoded: it may decode into no more than the room left.
    const auto room = juce::jmax (std::int64_t (0), juce::jmin (memory.budgetBytes, limit - memory.usedBytes));
    SampleFileReader file (formats, fileOf (zone.filePath), room);
    auto* reader = file.get();
    if (reader == nullptr)
        return file.exceedsMaxDecodedBytes() ? notEnoughRoom (room >= memory.budgetBytes) : Outcome::unreadable;

    // Example: a 48 kHz file is capped at 1,440,000 frames; in stereo that costs 1,440,000 × 2 × 4
    // = 11,520,000 bytes.
    const auto frames = (int) juce::jmin ((juce::int64) (reader->sampleRate * maxSampleSeconds), reader->lengthInSamples);
    const auto cost = (std::int64_t) frames * (std::int64_t) reader->numChannels * bytesPerFrameChannel;
    if (cost > memory.budgetBytes || memory.usedBytes + cost > limit)
        return notEnoughRoom (cost > memory.budgetBytes);
    // The cost is charged before the sound is built, and it stays charged if the build then
    // reports truncated.
    memory.usedBytes += cost;

    const auto sound = makeSound (zone, *reader, frames);
    // The outcome is truncated when the read fails, when nothing was read, or when the file reader
    // reports that the file ended early.
    if (sound == nullptr || sound->length == 0 || file.isTruncated())
        return Outcome::truncated;

    sound->applyZone (zone);
    // The generation is checked again after the possibly long read, just before the sound becomes
    // audible, so a superseded run never adds a sound.
    if (currentGeneration.load() != task.generation)
        return Outcome::pending;

    sampler.addSound (sound.get());
    return Outcome::loaded;
}

void SampleLoader::setOutcome (int index, Outcome outcome)
{
    const std::lock_guard<std::mutex> guard (outcomeLock);
    // Indices outside the current outcome list are ignored.
    if (juce::isPositiveAndBelow (index, (int) outcomes.size()))
        outcomes[(size_t) index] = outcome;
}

std::vector<SampleLoader::Outcome> SampleLoader::getOutcomes() const
{
    const std::lock_guard<std::mutex> guard (outcomeLock);
    // The list is returned by value, so the caller gets a snapshot taken under the lock.
    return outcomes;
}
