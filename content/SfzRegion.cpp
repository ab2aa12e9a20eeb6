/*
 * Looks up opcodes across a region's three levels in the order own, group, global, so a name set
 * at a lower level hides the same name above it.
 */
#include "content/SfzRegion.h"

SfzRegion::SfzRegion (std::shared_ptr<const SfzOpcodes> globalOpcodes, std::shared_ptr<const SfzOpcodes> groupOpcodes,
                      SfzOpcodes regionOpcodes)
    : global (std::move (globalOpcodes)), group (std::move (groupOpcodes)), own (std::move (regionOpcodes))
{
}

const juce::String* SfzRegion::find (const juce::String& name) const
{
    // Both group and global are dereferenced in this loop, so the constructor needs non-null
    // pointers for them.
    for (const auto* level : { &own, group.get(), global.get() })
        if (const auto found = level->find (name); found != level->end())
            return &found->second;
    return nullptr;
}

bool SfzRegion::hasOpcodeStartingWith (const juce::String& prefix) const
{
    for (const auto* level : { &own, group.get(), global.get() })
        // Names sort by their bytes, so those with the prefix follow one another from its lower bound.
        if (const auto found = level->lower_bound (prefix); found != level->end() && found->first.startsWith (prefix))
            return true;
    return false;
}
