#pragma once

#include "engine/synth/VoiceLadder.h"

// Runs the ladder filters of several voices together, one channel of one voice per SIMD lane.
// A ladder's feedback makes every sample wait for the one before; side by side, the chains of
// different voices and channels overlap instead of taking turns. Each lane computes what the
// framework's ladder computes for that channel, in the same order and precision: at every sample the
// voice's cutoff and resonance smoothing steps once, then its channel is filtered.
class VoiceLadderPass
{
public:
    // A voice's part in a pass: its ladder and the channels that it filters in place (at most as many as
    // the ladder was prepared for).
    struct Voice
    {
        VoiceLadder* ladder;
        float* const* channels;
        int numChannels;
    };

    static void process (const Voice* voices, int numVoices, int numSamples) noexcept;

    // The number of channels filtered side by side; more are filtered in further rounds.
    static constexpr int lanesPerRound = 16;
};
