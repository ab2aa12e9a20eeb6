/*
 * Builds a HostTiming from the play head. Any missing piece keeps its default: 120 BPM, ppq 0, not
 * playing and no position. advancedBy moves the ppq position forward for a later piece of the same
 * block.
 */
#include "engine/common/HostTiming.h"

double HostTiming::saneBpm (double bpm) noexcept
{
    // For example, NaN or -5 gives 120, while 2000 is held to 999.
    if (! std::isfinite (bpm) || bpm <= 0.0)
        return fallbackBpm;
    return juce::jlimit (minimumBpm, maximumBpm, bpm);
}

HostTiming HostTiming::read (juce::AudioPlayHead* playHead)
{
    HostTiming timing;
    if (playHead == nullptr)
        return timing;

    const auto position = playHead->getPosition();
    if (! position.hasValue())
        return timing;

    if (const auto bpm = position->getBpm(); bpm.hasValue())
        timing.bpm = saneBpm (*bpm);
    if (const auto ppq = position->getPpqPosition(); ppq.hasValue() && std::isfinite (*ppq))
        timing.ppqPosition = *ppq;
    timing.hasPosition = true;
    timing.isPlaying = position->getIsPlaying();
    return timing;
}

HostTiming HostTiming::advancedBy (int numSamples, double sampleRate) const noexcept
{
    auto later = *this;
    if (isPlaying && sampleRate > 0.0)
        later.ppqPosition += numSamples / sampleRate * bpm / 60.0;
    return later;
}
