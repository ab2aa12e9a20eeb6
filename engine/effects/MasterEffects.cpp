/*
 * Runs the master chain over each block in place. process splits a block longer than the prepared
 * size into pieces. processChunk reads the smoothed macros once per piece and passes the channel
 * pointers through every stage in a fixed order, ending in softLimit. Each stage reads its
 * parameters through atomic pointers that ParameterValues looks up once at construction. Several
 * stages skip the work when their amount or mix is under a small threshold. Until prepare runs,
 * preparedChannels is 0, so processChunk only updates the gate step and every later stage is left
 * out.
 */
#include "engine/effects/MasterEffects.h"

#include "engine/effects/ExpTanh.h"
#include "engine/effects/HalfBandOversampler.h"
#include "engine/common/ParameterLayout.h"

#include <cmath>

namespace
{
    // Switch-like parameters (gate on, step retrigger, delay sync) count as on at 0.5 and above.
    constexpr float switchThreshold = 0.5f;
    // Amounts and mixes at or below these values make their stage return without touching the
    // audio.
    constexpr float driveThreshold = 0.01f;
    constexpr float mixThreshold = 0.01f;
    constexpr float compressorThreshold = 0.01f;
    constexpr float chorusCentreDelayMs = 7.0f;
    constexpr float chorusFeedback = -0.2f;
    // How long the chorus's dry/wet mix takes to reach a new setting.
    constexpr double chorusMixRampSeconds = 0.05;
    constexpr float reverbDamping = 0.45f;
    constexpr float shimmerScale = 0.4f;
    constexpr float reverbWidth = 1.0f;
    // Corner of the one-pole lowpass whose output processWidth takes away from the side signal.
    constexpr double monoBassHz = 120.0;
    // softLimit passes magnitudes up to this value unchanged. Above it the tanh term adds at most
    // limiterRange, so results stay below 0.8 + 0.2 = 1.0.
    constexpr float limiterKnee = 0.8f;
    constexpr float limiterRange = 0.2f;

    // Looks up a parameter's atomic value by id. An id missing from the layout stops a debug build
    // at the assertion.
    std::atomic<float>* rawValue (juce::AudioProcessorValueTreeState& parameters, const juce::String& id)
    {
        auto* value = parameters.getRawParameterValue (id);
        jassert (value != nullptr);
        return value;
    }
}

MasterEffects::ParameterValues::ParameterValues (juce::AudioProcessorValueTreeState& parameters)
    : gateOn (rawValue (parameters, "GATE_ON")),
      drive (rawValue (parameters, "DRIVE")),
      body (rawValue (parameters, "BODY")),
      pianoResonance (rawValue (parameters, "PIANO_RESONANCE")),
      leslie (rawValue (parameters, "LESLIE")),
      chorusRate (rawValue (parameters, "CHORUS_RATE")),
      chorusDepth (rawValue (parameters, "CHORUS_DEPTH")),
      chorusMix (rawValue (parameters, "CHORUS_MIX")),
      delayTime (rawValue (parameters, "DELAY_TIME")),
      delayFeedback (rawValue (parameters, "DELAY_FEEDBACK")),
      delayMix (rawValue (parameters, "DELAY_MIX")),
      delaySync (rawValue (parameters, "DELAY_SYNC")),
      delayDivision (rawValue (parameters, "DELAY_DIVISION")),
      eqLow (rawValue (parameters, "EQ_LOW")),
      eqHigh (rawValue (parameters, "EQ_HIGH")),
      reverbSize (rawValue (parameters, "REVERB_SIZE")),
      reverbMix (rawValue (parameters, "REVERB_MIX")),
      reverbShimmer (rawValue (parameters, "REVERB_SHIMMER")),
      compAmount (rawValue (parameters, "COMP_AMOUNT")),
      stereoWidth (rawValue (parameters, "STEREO_WIDTH"))
{
    // Step ids are numbered from 1 while the arrays start at 0, so step n is stored at index n -
    // 1.
    for (int n = 1; n <= TranceGate::numSteps; ++n)
    {
        gateSteps[(size_t) n - 1] = rawValue (parameters, ParameterLayoutFamilies::gateStepId (n));
        gateRetrigs[(size_t) n - 1] = rawValue (parameters, ParameterLayoutFamilies::gateRetrigId (n));
    }
}

// Only references to the step counter and the macro atomics are kept, so those objects must
// outlive this one.
MasterEffects::MasterEffects (juce::AudioProcessorValueTreeState& parameters, SmoothedMacros smoothedMacros,
                              std::atomic<int>& playingStep)
    : parameterValues (parameters), macros (smoothedMacros), playingGateStep (playingStep)
{
}

void MasterEffects::prepare (double newSampleRate, int maximumBlockSize, int numChannels)
{
    sampleRate = newSampleRate;
    maxBlockSize = maximumBlockSize;
    preparedChannels = numChannels;

    // processDrive checks this pointer for null and, if it is null, shapes at the host rate with
    // no oversampling.
    driveOversampler = makeHalfBandOversampler (numChannels, maximumBlockSize);

    // The chorus, delay line and compressor are given at least one channel even when numChannels
    // is 0.
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) maximumBlockSize,
                                        (juce::uint32) juce::jmax (numChannels, 1) };
    // Set before preparing, so that a fresh chain starts at the current mix instead of gliding to it.
    configureChorus (readMacros().motion);
    chorus.prepare (spec);
    chorusQuietSamples = 0;
    chorusPaused = false;
    delayLine.prepare (spec);
    delayLine.reset();
    reverb.prepare (sampleRate);
    body.prepare (sampleRate);
    sympatheticStrings.prepare (sampleRate);
    leslie.prepare (sampleRate);
    gate.prepare (sampleRate);
    compressor.prepare (spec);
    equaliser.prepare (sampleRate);

    widthLowpassState = 0.0f;
    // Coefficient of a one-pole lowpass at monoBassHz. At 48 kHz, 2π·120/48000 ≈ 0.0157 and 1 −
    // e^−0.0157 ≈ 0.0156, so each sample moves the state about 1.6 % of the way toward the side
    // signal.
    widthCoefficient = (float) (1.0 - std::exp (-juce::MathConstants<double>::twoPi * monoBassHz / sampleRate));
}

void MasterEffects::reset()
{
    // Null until prepare has run, so reset can be called before prepare.
    if (driveOversampler != nullptr)
        driveOversampler->reset();
    chorus.reset();
    chorusQuietSamples = 0;
    chorusPaused = false;
    delayLine.reset();
    reverb.reset();
    body.reset();
    sympatheticStrings.reset();
    leslie.reset();
    equaliser.reset();
    widthLowpassState = 0.0f;
    gate.resetLevel();
}

// Example: x = −1.0 has magnitude 1.0, (1.0 − 0.8) / 0.2 = 1 and tanh 1 ≈ 0.762, giving −(0.8 +
// 0.2 × 0.762) ≈ −0.952. At the knee the tanh term starts at 0 with slope 1, so the curve joins
// the straight part without a step or a kink.
float MasterEffects::softLimit (float x) noexcept
{
    const auto magnitude = std::abs (x);
    if (magnitude <= limiterKnee)
        return x;
    return std::copysign (limiterKnee + limiterRange * std::tanh ((magnitude - limiterKnee) / limiterRange), x);
}

void MasterEffects::process (juce::AudioBuffer<float>& buffer, const HostTiming& timing)
{
    const auto numSamples = buffer.getNumSamples();
    // An unprepared chain (maxBlockSize 0) or a block that fits goes through in one piece.
    if (maxBlockSize <= 0 || numSamples <= maxBlockSize)
    {
        processChunk (buffer, timing);
        return;
    }

    // The oversampler and the chorus hold only the prepared block size.
    for (int start = 0; start < numSamples; start += maxBlockSize)
    {
        const auto length = juce::jmin (maxBlockSize, numSamples - start);
        // This AudioBuffer refers to the caller's channel data from start on without copying, so
        // every piece is processed in place. For example, 1000 samples with a maximum of 512
        // become pieces of 512 and 488, and the second gets its timing advanced by 512 samples.
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        processChunk (piece, timing.advancedBy (start, sampleRate));
    }
}

MasterEffects::MacroOffsets MasterEffects::readMacros() const noexcept
{
    // Only the space factor uses a clamped value; the three offsets use the raw macro values.
    const auto space = juce::jlimit (0.0f, 1.0f, macros.space.load (std::memory_order_relaxed));
    // Bright, presence and space are re-centred by subtracting 0.5, and motion is passed as it
    // stands. The factor is twice a smoothstep of space: 0 gives 0, 0.25 gives 2 × 0.0625 × 2.5 =
    // 0.3125, 0.5 gives 1 and 1 gives 2.
    return { macros.bright.load (std::memory_order_relaxed) - 0.5f,
             macros.motion.load (std::memory_order_relaxed),
             macros.presence.load (std::memory_order_relaxed) - 0.5f,
             macros.space.load (std::memory_order_relaxed) - 0.5f,
             2.0f * space * space * (3.0f - 2.0f * space) };
}

void MasterEffects::processChunk (juce::AudioBuffer<float>& buffer, const HostTiming& timing)
{
    const auto numSamples = buffer.getNumSamples();
    // Channels beyond those prepared pass through unprocessed, since the stages were sized for
    // preparedChannels.
    const auto numChannels = juce::jmin (buffer.getNumChannels(), preparedChannels);
    auto* const* channels = buffer.getArrayOfWritePointers();
    const auto m = readMacros();

    // The gate runs before the empty check, so the playing step is still stored for a block with
    // no channels or samples.
    processGate (channels, numChannels, numSamples, timing);
    if (numChannels == 0 || numSamples == 0)
        return;

    // Presence raises the drive: at DRIVE 0.2 with presence at 1 the amount is 0.2 + 0.35 × 0.5 =
    // 0.375.
    processDrive (channels, numChannels, numSamples,
                  juce::jlimit (0.0f, 1.0f, value (parameterValues.drive) + 0.35f * m.presenceOffset));
    processUnits (channels, numChannels, numSamples);
    processChorus (channels, numChannels, numSamples, m.motion);
    processDelay (channels, numChannels, numSamples,
                  juce::jlimit (0.0f, 1.0f, m.spaceFactor * value (parameterValues.delayMix)), timing.bpm);
    // The high shelf gathers both macros on top of EQ_HIGH: bright and presence both at 1 add 6 ×
    // 0.5 + 5 × 0.5 = 5.5 dB.
    equaliser.process (channels, numChannels, numSamples, value (parameterValues.eqLow),
                       value (parameterValues.eqHigh) + 6.0f * m.brightOffset + 5.0f * m.presenceOffset);
    processReverb (channels, numChannels, numSamples, m);
    processCompressor (channels, numChannels, numSamples,
                       juce::jlimit (0.0f, 1.0f, value (parameterValues.compAmount) + 0.35f * m.presenceOffset));
    // Only a chunk of exactly two channels gets the width stage.
    if (numChannels == 2)
        processWidth (channels[0], channels[1], numSamples,
                      juce::jlimit (0.0f, 2.0f, value (parameterValues.stereoWidth) + 0.4f * m.spaceOffset));

    // Every sample passes softLimit last, so each finite sample leaves with a magnitude below 1.0
    // whatever the earlier stages added.
    for (int channel = 0; channel < numChannels; ++channel)
        for (int t = 0; t < numSamples; ++t)
            channels[channel][t] = softLimit (channels[channel][t]);
}

void MasterEffects::processGate (float* const* channels, int numChannels, int numSamples, const HostTiming& timing)
{
    // With the gate off, gate.process is not called and the editor is told -1 for the playing
    // step.
    if (value (parameterValues.gateOn) < switchThreshold)
    {
        playingGateStep.store (-1, std::memory_order_relaxed);
        return;
    }

    TranceGate::Pattern pattern;
    for (size_t k = 0; k < TranceGate::numSteps; ++k)
    {
        // Step values are rounded to the nearest integer and divided by 3: a value of 2.4 rounds
        // to 2 and gives a level of 2/3.
        pattern.level[k] = (float) juce::roundToInt (value (parameterValues.gateSteps[k])) / 3.0f;
        pattern.retrigger[k] = value (parameterValues.gateRetrigs[k]) >= switchThreshold;
    }
    // gate.process returns the step being played, and that step is published for the editor.
    playingGateStep.store (gate.process (channels, numChannels, numSamples, timing, pattern),
                           std::memory_order_relaxed);
}

void MasterEffects::processDrive (float* const* channels, int numChannels, int numSamples, float amount)
{
    if (amount <= driveThreshold)
        return;

    // Gain runs from just over 1.2 at the threshold up to 21 at amount 1, and normalise is the
    // reciprocal of tanh at that gain. At amount 0.02 the gain is 1.4 and normalise is 1 / 0.885 ≈
    // 1.13; at amount 0.5 the gain is 11 and normalise is almost exactly 1.
    const auto gain = 20.0f * amount + 1.0f;
    const auto normalise = 1.0f / std::tanh (gain);
    const auto shape = [gain, normalise] (float* samples, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            samples[i] = expTanh (gain * samples[i]) * normalise;
    };

    juce::dsp::AudioBlock<float> block (channels, (size_t) numChannels, (size_t) numSamples);
    if (driveOversampler == nullptr)
    {
        for (int channel = 0; channel < numChannels; ++channel)
            shape (channels[channel], (size_t) numSamples);
        return;
    }

    // Shaping at the raised rate keeps the harmonics the curve creates away from the band edge.
    // processSamplesDown then writes the result back into the caller's channels through block.
    auto upsampled = driveOversampler->processSamplesUp (block);
    // Only as many upsampled channels as the chunk has are shaped.
    for (size_t channel = 0; channel < juce::jmin (upsampled.getNumChannels(), (size_t) numChannels); ++channel)
        shape (upsampled.getChannelPointer (channel), upsampled.getNumSamples());
    driveOversampler->processSamplesDown (block);
}

void MasterEffects::processUnits (float* const* channels, int numChannels, int numSamples)
{
    // Mono has no right channel: body and sympathetic strings are given null for it, and the
    // rotary stage is left out.
    auto* right = numChannels > 1 ? channels[1] : nullptr;

    body.setAmount (juce::jlimit (0.0f, 1.0f, value (parameterValues.body)));
    body.process (channels[0], right, numSamples);

    sympatheticStrings.setAmount (juce::jlimit (0.0f, 1.0f, value (parameterValues.pianoResonance)));
    sympatheticStrings.process (channels[0], right, numSamples);

    if (right != nullptr)
    {
        // The parameter is truncated to an int and clamped before the cast, so the cast only ever
        // sees 0, 1 or 2.
        leslie.setMode ((LeslieMode) juce::jlimit (0, 2, (int) value (parameterValues.leslie)));
        leslie.process (channels[0], right, numSamples);
    }
}

void MasterEffects::configureChorus (float motion)
{
    chorus.setRate (value (parameterValues.chorusRate));
    // Depth scales with motion: at motion 0.5 it is CHORUS_DEPTH as set, at 0 it is half of that,
    // and at 1 it is one and a half times that, clamped to 1.
    chorus.setDepth (juce::jlimit (0.0f, 1.0f, (motion + 0.5f) * value (parameterValues.chorusDepth)));
    chorus.setCentreDelay (chorusCentreDelayMs);
    chorus.setFeedback (chorusFeedback);
    chorus.setMix (juce::jlimit (0.0f, 1.0f, value (parameterValues.chorusMix)));
}

void MasterEffects::processChorus (float* const* channels, int numChannels, int numSamples, float motion)
{
    // Once its mix has ramped down to 0 the chorus gives back its input exactly (the wet signal times 0 plus
    // the dry signal times 1), so it is not run. It comes back cleared, with its mix rising from 0, so
    // nothing left in its delay from before the pause is heard.
    if (value (parameterValues.chorusMix) <= 0.0f)
    {
        // At 48 kHz the ramp is 2400 samples. With 512-sample blocks the chorus still runs at
        // counts 0, 512, 1024, 1536 and 2048, then pauses from the next block on, having run 2560
        // samples at mix 0.
        if (chorusQuietSamples >= (int) std::floor (chorusMixRampSeconds * sampleRate))
        {
            chorusPaused = true;
            return;
        }
        chorusQuietSamples += numSamples;
    }
    else
    {
        // Any block with a mix above 0 restarts the count, and a paused chorus is cleared before
        // it runs again.
        chorusQuietSamples = 0;
        if (chorusPaused)
            chorus.reset();
        chorusPaused = false;
    }

    configureChorus (motion);

    juce::dsp::AudioBlock<float> block (channels, (size_t) numChannels, (size_t) numSamples);
    chorus.process (juce::dsp::ProcessContextReplacing<float> (block));
}

void MasterEffects::processDelay (float* const* channels, int numChannels, int numSamples, float mix, double bpm)
{
    if (mix <= mixThreshold)
        return;

    // A synced time is beats times the division: at 120 bpm a division of 0.5 gives 60 / 120 × 0.5
    // = 0.25 s, which is 12000 samples at 48 kHz.
    const auto seconds = value (parameterValues.delaySync) >= switchThreshold
                             ? 60.0 / bpm * value (parameterValues.delayDivision)
                             : (double) value (parameterValues.delayTime);
    const auto longest = (double) juce::jmin (maxDelaySamples - 1, delayLine.getMaximumDelayInSamples());
    // The delay is held between 1 sample and the smaller of maxDelaySamples − 1 and the line's own
    // maximum.
    delayLine.setDelay ((float) juce::jlimit (1.0, longest, seconds * sampleRate));

    const auto feedback = value (parameterValues.delayFeedback);
    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = channels[channel];
        for (int t = 0; t < numSamples; ++t)
        {
            const auto x = samples[t];
            // Each sample's echo is popped before its input plus feedback is pushed, which keeps
            // the read one delay behind the write. The channels take turns a whole block at a
            // time, since the line keeps separate positions for each channel.
            const auto echo = delayLine.popSample (channel);
            delayLine.pushSample (channel, x + echo * feedback);
            // The dry signal keeps its full level, and the echo is added on top, scaled by mix.
            samples[t] = x + echo * mix;
        }
    }
}

void MasterEffects::processReverb (float* const* channels, int numChannels, int numSamples, const MacroOffsets& m)
{
    // The mix is REVERB_MIX times the space factor, capped at 1: a mix of 0.4 with space at the
    // top becomes 0.8.
    const auto mix = juce::jmin (value (parameterValues.reverbMix) * m.spaceFactor, 1.0f);
    if (mix <= mixThreshold)
        return;

    reverb.setSize (juce::jlimit (0.0f, 1.0f, value (parameterValues.reverbSize) + 0.4f * m.spaceOffset), reverbDamping);
    reverb.setShimmerAmount (juce::jlimit (0.0f, 1.0f, value (parameterValues.reverbShimmer)) * shimmerScale);
    // A mono chunk passes channel 0 as both left and right, and ShimmerReverb::processPiece
    // detects this and writes a mono sum into it.
    reverb.process (channels[0], numChannels > 1 ? channels[1] : channels[0], numSamples, mix, reverbWidth);
}

void MasterEffects::processCompressor (float* const* channels, int numChannels, int numSamples, float amount)
{
    if (amount <= compressorThreshold)
        return;

    // Amount 0.5 gives a threshold of −15 dB, a ratio of 4.5:1 and 6 dB of make-up (a gain of
    // about 2.0), applied after the compressor.
    compressor.setThreshold (-30.0f * amount);
    compressor.setRatio (1.0f + 7.0f * amount);
    compressor.setAttack (15.0f);
    compressor.setRelease (140.0f);

    const auto makeUp = juce::Decibels::decibelsToGain (12.0f * amount);
    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = channels[channel];
        for (int t = 0; t < numSamples; ++t)
            samples[t] = compressor.processSample (channel, samples[t]) * makeUp;
    }
}

void MasterEffects::processWidth (float* left, float* right, int numSamples, float width)
{
    // The side signal loses everything below about 120 Hz at any width, so the bass stays mono.
    for (int t = 0; t < numSamples; ++t)
    {
        // Width 0 leaves only mid in both channels, width 1 keeps the side above about 120 Hz as
        // it was, and 2 doubles it. The single lowpass state serves the one side signal and
        // carries over between blocks.
        const auto mid = 0.5f * (left[t] + right[t]);
        const auto side = 0.5f * (left[t] - right[t]);
        widthLowpassState += (side - widthLowpassState) * widthCoefficient;
        // Taking the lowpass away from side leaves only its high-passed part to be scaled.
        const auto shaped = (side - widthLowpassState) * width;
        left[t] = mid + shaped;
        right[t] = mid - shaped;
    }
}
