#include "engine/SampleZone.h"

namespace
{
    float finiteOr (float value, float fallback)
    {
        return std::isfinite (value) ? value : fallback;
    }

    constexpr int maxTuneCents = 4800;
    constexpr int maxSourceChannel = 63;
    constexpr int maxRoundRobinLength = 128;
}

SampleZone SampleZone::clampedToRanges() const
{
    SampleZone zone = *this;
    zone.rootNote = juce::jlimit (0, 127, rootNote);
    zone.loKey = juce::jlimit (0, 127, loKey);
    zone.hiKey = juce::jlimit (0, 127, hiKey);
    zone.loVel = juce::jlimit (1, 127, loVel);
    zone.hiVel = juce::jlimit (1, 127, hiVel);
    zone.gain = juce::jlimit (0.0f, 4.0f, finiteOr (gain, 1.0f));
    zone.seqLen = juce::jlimit (1, maxRoundRobinLength, seqLen);
    zone.seqPos = juce::jlimit (1, zone.seqLen, seqPos);
    zone.loopMode = juce::jlimit (0, 2, loopMode);
    zone.loopStart = juce::jmax (0, loopStart);
    zone.loopEnd = juce::jmax (0, loopEnd);
    zone.pan = juce::jlimit (-1.0f, 1.0f, finiteOr (pan, 0.0f));
    zone.tune = juce::jlimit (-maxTuneCents, maxTuneCents, tune);
    zone.offset = juce::jmax (0, offset);
    zone.xfinLo = juce::jlimit (0, 127, xfinLo);
    zone.xfinHi = juce::jlimit (0, 127, xfinHi);
    zone.xfoutLo = juce::jlimit (0, 127, xfoutLo);
    zone.xfoutHi = juce::jlimit (0, 127, xfoutHi);
    zone.sourceChannel = juce::jlimit (-1, maxSourceChannel, sourceChannel);
    return zone;
}

juce::String zoneNameFromPath (const juce::String& filePath)
{
    const auto separator = juce::jmax (filePath.lastIndexOfChar ('/'), filePath.lastIndexOfChar ('\\'));
    const auto fileName = filePath.substring (separator + 1);
    const auto dot = fileName.lastIndexOfChar ('.');
    return dot > 0 ? fileName.substring (0, dot) : fileName;
}
