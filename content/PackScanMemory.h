#pragma once

#include "platform/AppDataFolder.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// What the instrument library learned about each pack folder's SFZ files (their paths, ranking scores
// and planned preset names) and which presets they made, kept by the pack's change marks: the change
// time of every folder in the pack (which moves whenever an entry is added, removed or renamed in it)
// and the size, modification and change times of every SFZ file. A start that finds a pack's marks as
// they were takes its files from here instead of walking and classifying them again; any change makes
// it scan the pack anew. A change within the clock's step of the scan could leave the marks as they
// were: a pack changed in the last second before its scan is scanned again at the next start. The memory is a small text file in the data folder, read as untrusted: one
// that is damaged, cut short or not this program's counts as empty, and costs a scan, never a preset.
class PackScanMemory
{
public:
    struct Instrument
    {
        juce::String relativePath; // below the pack folder, "/" between the parts
        int score = 0;
        juce::StringArray plannedNames; // before the run's naming; empty for a file the rules pass over
    };

    explicit PackScanMemory (juce::File memoryFile = defaultMemoryFile());

    // Marks this close to the scan may not yet show a change made in the same step of the file
    // system's clock.
    static constexpr juce::int64 unsettledNanoseconds = 1000000000;

    static juce::File defaultMemoryFile();

    // The pack's instruments as remembered, when none of its marks changed since; nothing otherwise.
    const std::vector<Instrument>* recall (const juce::File& pack);

    // A scan of the pack that began at scanBeganMilliseconds (juce::Time::currentTimeMillis): its folders
    // below it (relative paths) and its instruments, as kept. A change made after the walk began may be
    // missing from them, so such a pack is scanned again at the next start.
    const std::vector<Instrument>& learn (const juce::File& pack, const juce::StringArray& folders,
                                          std::vector<Instrument> instruments, juce::int64 scanBeganMilliseconds);

    // The pack is scanned again at the next start.
    void forget (const juce::File& pack);

    // Preset name to the SFZ file that made it, as the last run recorded: its place in the data folder
    // (see Platform::DataFolderPlaces), or its full path when it lies elsewhere. Memories of earlier
    // versions hold full paths only.
    const std::unordered_map<juce::String, juce::String>& presetMakers() const { return madeBy; }
    // This run's record: the presets each SFZ file holds once the run ends.
    void recordMaker (const juce::String& presetName, const juce::File& sfzFile);

    // Writes the packs met in this run and this run's makers, when that differs from what was read.
    void save() const;

private:
    struct Pack
    {
        juce::StringArray folders;
        std::vector<Instrument> instruments;
        juce::uint64 marks = 0;
    };

    struct Marks
    {
        juce::uint64 digest = 0;
        juce::int64 newestChange = 0;
    };

    static std::optional<Marks> marksOf (const juce::File& pack, const Pack& scan);
    void load();
    bool parse (const juce::String& text);

    juce::File memoryFile;
    std::unordered_map<std::string, Pack> remembered, met;
    std::unordered_map<juce::String, juce::String> madeBy, madeNow;
    Platform::DataFolderPlaces places;
    bool changed = false;
};
