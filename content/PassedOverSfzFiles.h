#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

// The SFZ files the instrument library could not use (they gave no zone, or their pack already made
// as many presets as one pack may), each with its size, modification and change times as they were and the
// newest change time of the places its missing or unreadable samples would appear or change. Every
// processor construction builds the library; a file remembered here is passed over until it or one of
// those places changes, instead of being read and parsed again by every instance: samples copied in
// after their instrument make its preset at the next start. The memory is a small text file in the
// data folder; a damaged one is read as far as it makes sense, and costs at most a parse again.
class PassedOverSfzFiles
{
public:
    explicit PassedOverSfzFiles (juce::File memoryFile = defaultMemoryFile());

    static juce::File defaultMemoryFile();

    // True when the file was remembered and neither it nor its places have changed since; it is then
    // kept for the next save.
    bool contains (const juce::File& sfzFile);
    // places: full paths whose change may make the file give a preset (see SfzSampleReport); at most
    // maxPlacesPerFile of them are kept.
    void remember (const juce::File& sfzFile, const std::set<juce::String>& places = {});

    static constexpr size_t maxPlacesPerFile = 64;

    // Writes the files met in this run (contained or remembered) when that differs from what was read.
    void save() const;

private:
    struct Stamp
    {
        juce::int64 size = -1, modified = 0;
        // The file's change time, which moves also when a file is put back with its old size and
        // modification time; unknown for a line of a memory that kept none.
        std::optional<juce::int64> changed;
        // The newest change time among the places; unknown for a line of a memory that kept none.
        std::optional<juce::int64> placesChanged;
        std::vector<juce::String> places;
        bool operator== (const Stamp& other) const
        {
            return size == other.size && modified == other.modified && changed == other.changed
                && placesChanged == other.placesChanged;
        }
    };
    using Stamps = std::unordered_map<std::string, Stamp>;

    static bool stampOf (const juce::File& file, std::vector<juce::String> places, Stamp& stamp);
    static juce::int64 newestChangeOf (const std::vector<juce::String>& places);
    static void readLine (const juce::String& line, Stamps& into);
    void load();

    juce::File memoryFile;
    Stamps remembered, met;
    bool changed = false;
};
