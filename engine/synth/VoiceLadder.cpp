/*
 * Holds one voice's ladder settings and per-channel state as plain fields for VoiceLadderPassRound
 * to load into SIMD lanes and write back. Each setter precomputes what the per-sample loop needs:
 * the output mix and comp from the mode, gain, drive2 and gain2 from the drive, and smoothed
 * targets for the cutoff coefficient and scaled resonance. state holds five stage values per
 * channel. prepare sizes it by channel count and clears it. The pass stores each channel's stages
 * and the smoothers' progress back, so the next block continues from there.
 */
#include "engine/synth/VoiceLadder.h"

#include <cmath>

// Every line below mirrors the framework's LadderFilter and SmoothedValue, operation for operation and
// in the same float types, so that both give the same numbers.

VoiceLadder::VoiceLadder() : state (2)
{
    // Sets mode to LPF24 before asking for LPF12, so that setMode's same-mode early return does
    // not skip filling the LPF12 mix.
    setSampleRate (1000.0f);
    setResonance (0.0f);
    setDrive (1.2f);
    mode = Mode::LPF24;
    setMode (Mode::LPF12);
}

void VoiceLadder::prepare (double sampleRate, int numChannels)
{
    setSampleRate ((float) sampleRate);
    // A negative channel count leaves no state, so the pass filters no channel of this ladder.
    state.resize ((size_t) juce::jmax (numChannels, 0));
    reset();
}

void VoiceLadder::setMode (Mode newMode) noexcept
{
    if (newMode == mode)
        return;

    switch (newMode)
    {
        // outputMix weights the five stage outputs, with a for the input and e for the fourth
        // stage. comp is the share of the input that the pass subtracts inside the feedback: 0.5
        // for low-pass and band-pass, 0 for high-pass.
        case Mode::LPF12: outputMix = { 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };   comp = 0.5f; break;
        case Mode::HPF12: outputMix = { 1.0f, -2.0f, 1.0f, 0.0f, 0.0f };  comp = 0.0f; break;
        case Mode::BPF12: outputMix = { 0.0f, 0.0f, -1.0f, 1.0f, 0.0f };  comp = 0.5f; break;
        case Mode::LPF24: outputMix = { 0.0f, 0.0f, 0.0f, 0.0f, 1.0f };   comp = 0.5f; break;
        case Mode::HPF24: outputMix = { 1.0f, -4.0f, 6.0f, -4.0f, 1.0f }; comp = 0.0f; break;
        case Mode::BPF24: outputMix = { 0.0f, 0.0f, 1.0f, -2.0f, 1.0f };  comp = 0.5f; break;
        default: break;
    }

    // Scales every weight by 1.2, so the LPF24 mix becomes 0, 0, 0, 0, 1.2.
    static constexpr auto outputGain = 1.2f;
    for (auto& a : outputMix)
        a *= outputGain;

    mode = newMode;
    // Besides clearing the stages, reset snaps both smoothers to their targets, so a mode change
    // also jumps cutoff and resonance instead of gliding.
    reset();
}

void VoiceLadder::reset() noexcept
{
    for (auto& s : state)
        s.fill (0.0f);
    cutoffTransform.setCurrentAndTargetValue (cutoffTransform.target);
    scaledResonance.setCurrentAndTargetValue (scaledResonance.target);
}

void VoiceLadder::setCutoffFrequencyHz (float newCutoff) noexcept
{
    cutoffFreqHz = newCutoff;
    updateCutoffFreq();
}

void VoiceLadder::setResonance (float newResonance) noexcept
{
    resonance = newResonance;
    updateResonance();
}

void VoiceLadder::setDrive (float newDrive) noexcept
{
    drive = newDrive;
    // The gain falls as drive rises: drive 1 gives 0.6103 + 0.3903 = 1.0006. drive2 = 0.04 x drive
    // + 0.96 scales the feedback's saturation far less than drive scales the input's.
    gain = std::pow (drive, -2.642f) * 0.6103f + 0.3903f;
    drive2 = drive * 0.04f + 0.96f;
    gain2 = std::pow (drive2, -2.642f) * 0.6103f + 0.3903f;
}

void VoiceLadder::setSampleRate (float newValue) noexcept
{
    // Holds -2 pi / fs, so the cutoff coefficient is exp(-2 pi fc / fs). For example, 1 kHz at 48
    // kHz gives about 0.877.
    cutoffFreqScaler = (float) (-2.0 * juce::MathConstants<double>::pi) / newValue;

    static constexpr auto smootherRampTimeSec = 0.05f;
    cutoffTransform.reset (newValue, smootherRampTimeSec);
    scaledResonance.reset (newValue, smootherRampTimeSec);

    // The scaler has changed, so the cutoff target is recomputed from the stored frequency.
    updateCutoffFreq();
}

void VoiceLadder::updateCutoffFreq() noexcept
{
    cutoffTransform.setTargetValue (std::exp (cutoffFreqHz * cutoffFreqScaler));
}

void VoiceLadder::updateResonance() noexcept
{
    // Resonance 0..1 becomes 0.1..1, so zero resonance still feeds back a little.
    scaledResonance.setTargetValue (juce::jmap (resonance, 0.1f, 1.0f));
}

void VoiceLadder::Smoother::reset (double sampleRate, double rampLengthInSeconds) noexcept
{
    // A 0.05 s ramp at 48 kHz is 2400 steps. A rate under 20 Hz gives zero steps, and then every
    // change jumps.
    stepsToTarget = (int) std::floor (rampLengthInSeconds * sampleRate);
    setCurrentAndTargetValue (target);
}

void VoiceLadder::Smoother::setCurrentAndTargetValue (float newValue) noexcept
{
    target = current = newValue;
    countdown = 0;
}

void VoiceLadder::Smoother::setTargetValue (float newValue) noexcept
{
    // Re-setting the current target leaves an unfinished glide running instead of restarting it.
    if (newValue == target)
        return;

    if (stepsToTarget <= 0)
    {
        setCurrentAndTargetValue (newValue);
        return;
    }

    target = newValue;
    countdown = stepsToTarget;
    // The step is linear. For example, 0.9 to 0.8 over 2400 steps is about -0.0000417 per sample,
    // and the pass lands the final step exactly on the target.
    step = (target - current) / (float) countdown;
}
