#pragma once

#include "content/SfzRegion.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// What an SFZ text says: its regions that name a sample, in file order, and the last default_path of
// a control section (which applies to every region, also those written before it).
struct SfzInstrument
{
    std::vector<SfzRegion> regions;
    juce::String defaultPath;
};

// Reads headers and opcodes from preprocessed SFZ text (see SfzPreprocessor). Headers must stand as
// tokens of their own; unknown headers and opcodes are ignored.
class SfzParser
{
public:
    // Far beyond real instruments (a few thousand regions of a dozen opcodes); they bound what a
    // hostile text can make the parse hold.
    static constexpr size_t maxRegions = 100000;
    static constexpr size_t maxOpcodes = 1000000;

    // The instrument; nothing when it holds more regions or opcodes than the limits.
    static std::optional<SfzInstrument> parse (const std::string& preprocessedText);

private:
    enum class Section { none, global, group, region, control };

    class Tokens;

    void header (const std::string& token);
    void opcode (const juce::String& name, const juce::String& value);
    void finishRegion();

    SfzInstrument instrument;
    // A header starts new maps rather than clearing these: regions finished earlier keep the old ones.
    std::shared_ptr<SfzOpcodes> globalOpcodes = std::make_shared<SfzOpcodes>(),
                                groupOpcodes = std::make_shared<SfzOpcodes>();
    SfzOpcodes regionOpcodes;
    size_t opcodeCount = 0;
    Section section = Section::none;
    bool inRegion = false;
};
