#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Reset All Controllers lets go of the channel's pedals: a sustain held when a host resets would
// otherwise hold its notes for good.
inline void releasePedalsOnReset (juce::Synthesiser& synthesiser, int midiChannel, int controllerNumber)
{
    constexpr int resetAllControllers = 121;
    if (controllerNumber != resetAllControllers)
        return;
    synthesiser.handleSustainPedal (midiChannel, false);
    synthesiser.handleSostenutoPedal (midiChannel, false);
}
