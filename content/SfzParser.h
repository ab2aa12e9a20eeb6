#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <string>
#include <vector>

// The opcodes of one region after the global, group and region levels are merged; names lower case.
using SfzOpcodes = std::map<juce::String, juce::String>;

// What an SFZ text says: its regions that name a sample, in file order, and the last default_path of
// a control section (which applies to every region, also those written before it).
struct SfzInstrument
{
    std::vector<SfzOpcodes> regions;
    juce::String defaultPath;
};

// Reads headers and opcodes from preprocessed SFZ text (see SfzPreprocessor). Headers must stand as
// tokens of their own; unknown headers and opcodes are ignored.
class SfzParser
{
public:
    static SfzInstrument parse (const std::string& preprocessedText);

private:
    enum class Section { none, global, group, region, control };

    class Tokens;

    void header (const std::string& token);
    void opcode (const juce::String& name, const juce::String& value);
    void finishRegion();

    SfzInstrument instrument;
    SfzOpcodes globalOpcodes, groupOpcodes, regionOpcodes;
    Section section = Section::none;
    bool inRegion = false;
};
