#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <unordered_map>

// The SFZ files the instrument library could not use (they gave no zone, or their pack already made
// as many presets as one pack may), each with its size and modification time as they were. Every
// processor construction builds the library; a file remembered here is passed over until it changes,
// instead of being read and parsed again by every instance. The memory is a small text file in the
// data folder; a damaged one is read as far as it makes sense, and costs at most a parse again.
class PassedOverSfzFiles
{
public:
    explicit PassedOverSfzFiles (juce::File memoryFile = defaultMemoryFile());

    static juce::File defaultMemoryFile();

    // True when the file was remembered and has not changed since; it is then kept for the next save.
    bool contains (const juce::File& sfzFile);
    void remember (const juce::File& sfzFile);

    // Writes the files met in this run (contained or remembered) when that differs from what was read.
    void save() const;

private:
    struct Stamp
    {
        juce::int64 size = -1, modified = 0;
        bool operator== (const Stamp& other) const { return size == other.size && modified == other.modified; }
    };
    using Stamps = std::unordered_map<std::string, Stamp>;

    static bool stampOf (const juce::File& file, Stamp& stamp);
    void load();

    juce::File memoryFile;
    Stamps remembered, met;
    bool changed = false;
};
