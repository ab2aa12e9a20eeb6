/*
 * Preparing rewinds the gate clock to zero; reset and process leave both the buffer and the state
 * as they are.
 */
#include "engine/MasterEffects.h"

void MasterEffects::prepare (double, int, int)
{
    gateClock = 0.0;
}

void MasterEffects::reset() {}

void MasterEffects::process (juce::AudioBuffer<float>&, const HostTiming&) {}
