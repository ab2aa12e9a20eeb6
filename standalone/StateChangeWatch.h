#pragma once

#include <juce_core/juce_core.h>

class AmbrelProcessor;

// Whether the instrument's state may differ from what it was at the last look, told by signals that
// cost nothing while nothing changes: the processor's count of state changes, its count of preset
// loads and saves (the current preset loaded again too), the current preset's name and mark, and
// which processor it is (the window can replace it by a new one). The state itself is built only once
// one of these moved.
class StateChangeWatch
{
public:
    // Anything moved since the last look; before the first look, everything counts as moved.
    bool hasChanged (const AmbrelProcessor& processor) const;
    // Takes a look: called just before the state is built, so that what changes while it is being
    // built counts for the next one.
    void markSeen (const AmbrelProcessor& processor);

private:
    struct Signals
    {
        const AmbrelProcessor* processor = nullptr;
        juce::uint32 stateChanges = 0, loadsAndSaves = 0;
        juce::String presetName;
        bool unsaved = false;

        bool operator== (const Signals& other) const;
    };
    static Signals signalsOf (const AmbrelProcessor& processor);

    Signals seen;
};
