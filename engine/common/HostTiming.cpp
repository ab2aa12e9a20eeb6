#include "engine/common/HostTiming.h"

HostTiming HostTiming::read (juce::AudioPlayHead* playHead)
{
    HostTiming timing;
    if (playHead == nullptr)
        return timing;

    const auto position = playHead->getPosition();
    if (! position.hasValue())
        return timing;

    if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm) && *bpm > 0.0)
        timing.bpm = *bpm;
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
