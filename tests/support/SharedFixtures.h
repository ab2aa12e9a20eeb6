#pragma once

// Fixtures that the tests and the benchmarks both use, so that a benchmark measures exactly what a
// regression test holds steady.

#include "engine/synth/HarmonicWavetableBank.h"

#include <utility>
#include <vector>

namespace shared_fixtures
{
    // A bank of 64 harmonics falling as 1/k (a saw's spectrum), built once.
    inline const HarmonicWavetableBank& sixtyFourHarmonics()
    {
        static HarmonicWavetableBank bank;
        static const bool built = []
        {
            std::vector<float> amplitudes (64);
            for (size_t k = 0; k < amplitudes.size(); ++k)
                amplitudes[k] = 1.0f / (float) (k + 1);
            bank.rebuild (amplitudes.data(), (int) amplitudes.size());
            return true;
        }();
        (void) built;
        return bank;
    }

    // Raw parameter values that switch on every stage of the master effects chain.
    inline const std::vector<std::pair<const char*, float>>& everyEffectStageOn()
    {
        static const std::vector<std::pair<const char*, float>> settings {
            { "GATE_ON", 1.0f }, { "DRIVE", 0.6f }, { "BODY", 0.7f }, { "PIANO_RESONANCE", 0.7f }, { "LESLIE", 2.0f },
            { "CHORUS_MIX", 0.5f }, { "CHORUS_DEPTH", 0.5f }, { "DELAY_MIX", 0.4f }, { "DELAY_SYNC", 1.0f },
            { "EQ_LOW", 3.0f }, { "EQ_HIGH", -3.0f }, { "REVERB_MIX", 0.4f }, { "REVERB_SIZE", 0.8f },
            { "REVERB_SHIMMER", 0.5f }, { "COMP_AMOUNT", 0.6f }, { "STEREO_WIDTH", 1.4f }
        };
        return settings;
    }
}
