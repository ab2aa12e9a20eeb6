/*
 * Compares a snapshot of cheap signals with the last one taken.
 */
#include "standalone/StateChangeWatch.h"

#include "engine/processor/AmbrelProcessor.h"

bool StateChangeWatch::hasChanged (const AmbrelProcessor& processor) const
{
    // The default snapshot holds a null processor and a processor reference is never null, so the
    // first check always reports a change.
    return ! (signalsOf (processor) == seen);
}

void StateChangeWatch::markSeen (const AmbrelProcessor& processor)
{
    seen = signalsOf (processor);
}

bool StateChangeWatch::Signals::operator== (const Signals& other) const
{
    return processor == other.processor && stateChanges == other.stateChanges && loadsAndSaves == other.loadsAndSaves
           && presetName == other.presetName && unsaved == other.unsaved;
}

StateChangeWatch::Signals StateChangeWatch::signalsOf (const AmbrelProcessor& processor)
{
    const auto& current = processor.presetManager.currentPresetName;
    const auto whole = current.getWhole();
    return { &processor, processor.getStateChangeCount(), current.getLoadsAndSaves(), whole.name, whole.unsaved };
}
