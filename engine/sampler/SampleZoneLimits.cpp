/*
 * Clamps each numeric SampleZone field into its range and returns the limited copy; the path and
 * name pass through unchanged.
 */
#include "engine/sampler/SampleZoneLimits.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace
{
    constexpr int maxZoneGain = 4;
    constexpr int maxTuneCents = 4800;
    constexpr int maxLoopMode = 2;

    int midiRange (int value) { return juce::jlimit (0, 127, value); }

    // A NaN or infinite value is replaced before jlimit, so a non-finite gain becomes 1 and a
    // non-finite pan becomes 0.
    float finiteOr (float value, float fallback) { return std::isfinite (value) ? value : fallback; }
}

SampleZone limitZoneFields (SampleZone zone)
{
    zone.rootNote = midiRange (zone.rootNote);
    // loKey and hiKey are clamped separately and not ordered, so a zone of 100..20 stays inverted.
    zone.loKey = midiRange (zone.loKey);
    zone.hiKey = midiRange (zone.hiKey);
    zone.loVel = midiRange (zone.loVel);
    zone.hiVel = midiRange (zone.hiVel);
    zone.xfinLo = midiRange (zone.xfinLo);
    zone.xfinHi = midiRange (zone.xfinHi);
    zone.xfoutLo = midiRange (zone.xfoutLo);
    zone.xfoutHi = midiRange (zone.xfoutHi);

    zone.gain = juce::jlimit (0.0f, (float) maxZoneGain, finiteOr (zone.gain, 1.0f));
    zone.pan = juce::jlimit (-1.0f, 1.0f, finiteOr (zone.pan, 0.0f));
    zone.seqLen = juce::jmax (1, zone.seqLen);
    zone.seqPos = juce::jmax (1, zone.seqPos);
    // A loop mode outside 0..2, such as 3 or -1, falls back to 0 instead of being clamped to 2.
    zone.loopMode = juce::isPositiveAndNotGreaterThan (zone.loopMode, maxLoopMode) ? zone.loopMode : 0;
    zone.loopStart = juce::jmax (0, zone.loopStart);
    zone.loopEnd = juce::jmax (0, zone.loopEnd);
    zone.tune = juce::jlimit (-maxTuneCents, maxTuneCents, zone.tune);
    zone.offset = juce::jmax (0, zone.offset);
    // Anything below -1 becomes -1, which means all channels; the upper bound is checked against
    // the file's channel count when the sound is made.
    zone.sourceChannel = juce::jmax (-1, zone.sourceChannel);
    return zone;
}
