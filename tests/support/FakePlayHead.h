#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace testing_support
{
    // A host transport under the test's control: a tempo (none, or 0, like a host that gives no
    // tempo), a quarter-note position and a playing flag.
    struct FakePlayHead : juce::AudioPlayHead
    {
        std::optional<double> bpm;
        double ppqPosition = 0.0;
        bool playing = false;

        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            if (bpm.has_value())
                info.setBpm (*bpm);
            info.setPpqPosition (ppqPosition);
            info.setIsPlaying (playing);
            return info;
        }
    };
}
