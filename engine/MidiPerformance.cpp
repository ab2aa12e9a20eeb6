/*
 * Each member here leaves both the MIDI buffer and its own state unchanged.
 */
#include "engine/MidiPerformance.h"

void MidiPerformance::prepare (double, int) {}

void MidiPerformance::process (juce::MidiBuffer&, int, bool, bool, const HostTiming&) {}

void MidiPerformance::reset() {}
