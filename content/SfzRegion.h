#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <memory>

// Opcodes of one level (global, group or region) by lower-case name.
using SfzOpcodes = std::map<juce::String, juce::String>;

// One region of an instrument: its own opcodes over those of its group, over those of its global
// header. Regions share their headers' opcodes rather than copying them, so a file of many header
// opcodes and many regions takes the memory of its text, not of their product.
class SfzRegion
{
public:
    SfzRegion (std::shared_ptr<const SfzOpcodes> globalOpcodes, std::shared_ptr<const SfzOpcodes> groupOpcodes,
               SfzOpcodes regionOpcodes);

    // The value that the lowest level naming it gives, or null.
    const juce::String* find (const juce::String& name) const;

    // Whether any level holds an opcode whose name begins with the prefix.
    bool hasOpcodeStartingWith (const juce::String& prefix) const;

private:
    std::shared_ptr<const SfzOpcodes> global, group;
    SfzOpcodes own;
};
