/*
 * Accumulates one modulation route per call into the block's sums. Each call scales the source by
 * the amount and adds the result to, or multiplies it into, the fields its destination names, so
 * several routes to one destination stack.
 */
#include "engine/synth/VoiceModulation.h"
#include "engine/common/EngineTypes.h"

#include <cmath>

void VoiceModulation::apply (float source, int destination, float amount) noexcept
{
    // Near-zero amounts return before any field changes, so an idle slot leaves even the
    // multiplicative factors exactly at their starting values.
    if (std::abs (amount) < 0.0001f)
        return;

    const auto u = source * amount;
    switch (static_cast<ModDestination> (destination))
    {
        case ModDestination::Cutoff:            cutoffOctaves += 2.0f * u; break;
        case ModDestination::Pitch:             pitchFactor *= 1.0f + 0.05f * u; break;
        case ModDestination::CutoffAndPitch:    cutoffOctaves += 2.0f * u; pitchFactor *= 1.0f + 0.05f * u; break;
        case ModDestination::OscMix:            mixOffset += 0.5f * u; break;
        case ModDestination::FM:                fmOffset += 1.5f * u; break;
        // Tremolo uses the source itself and only the size of the amount. Source 1 leaves the
        // factor unchanged, while source -1 with amount ±1 halves it: 1 - (0.5 + 0.5) × 0.5 × 1 =
        // 0.5.
        case ModDestination::Tremolo:           tremoloFactor *= 1.0f - (0.5f - 0.5f * source) * 0.5f * std::abs (amount); break;
        case ModDestination::PulseWidth:        pulseOffset += 0.4f * u; break;
        case ModDestination::WavetablePosition: positionOffset += 0.5f * u; break;
        case ModDestination::Sync:              syncOffset += 0.5f * u; break;
        case ModDestination::Resonance:         resonanceOffset += 0.6f * u; break;
        case ModDestination::Amplitude:         ampOffset += 0.8f * u; break;
        default: break;
    }
}
