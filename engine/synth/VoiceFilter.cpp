/*
 * Sends each block to one of three filters, chosen by type and model. A notch type always uses a
 * per-channel biquad whose coefficients are recomputed every block. The clean model runs one
 * state-variable stage, or two in series for the 24 dB types. The ladder model sets up the
 * VoiceLadder and filters it through a VoiceLadderPass of one voice, using the same arithmetic as
 * the batched pass. prepare must run first, because it fixes the sample rate and the notch
 * coefficient objects that process relies on. Every cutoff is clamped to 20 Hz..maximumCutoff.
 */
#include "engine/synth/VoiceFilter.h"

#include <cmath>

namespace
{
    juce::dsp::LadderFilterMode ladderModeFor (FilterType type) noexcept
    {
        using Mode = juce::dsp::LadderFilterMode;
        switch (type)
        {
            case FilterType::LP12: return Mode::LPF12;
            case FilterType::HP24: return Mode::HPF24;
            case FilterType::HP12: return Mode::HPF12;
            case FilterType::BP24: return Mode::BPF24;
            // process sends Notch elsewhere, so here Notch, LP24 and any other unlisted type all
            // fall to LPF24.
            case FilterType::LP24:
            case FilterType::Notch:
            default:               return Mode::LPF24;
        }
    }

    juce::dsp::StateVariableTPTFilterType cleanTypeFor (FilterType type) noexcept
    {
        using Type = juce::dsp::StateVariableTPTFilterType;
        switch (type)
        {
            case FilterType::HP24:
            case FilterType::HP12: return Type::highpass;
            case FilterType::BP24: return Type::bandpass;
            case FilterType::LP24:
            case FilterType::LP12:
            case FilterType::Notch:
            default:               return Type::lowpass;
        }
    }

    // Decides whether the clean model uses one 12 dB stage or chains two to reach 24 dB.
    bool isSteep (FilterType type) noexcept
    {
        return type == FilterType::LP24 || type == FilterType::HP24 || type == FilterType::BP24;
    }
}

void VoiceFilter::prepare (double newSampleRate, int blockSize, int numChannels, float cutoff, float resonance)
{
    sampleRate = newSampleRate;
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) blockSize, (juce::uint32) numChannels };
    ladder.prepare (sampleRate, numChannels);
    ladder.setMode (juce::dsp::LadderFilterMode::LPF24);
    // The ladder starts as a 24 dB low-pass until a block sets its mode.
    ladder.setCutoffFrequencyHz (juce::jlimit (20.0f, maximumCutoff(), cutoff));
    ladder.setResonance (juce::jlimit (0.0f, 1.0f, resonance));
    for (auto& stage : clean)
    {
        stage.prepare (spec);
        stage.reset();
    }
    // One coefficient set per notch, rewritten in place every block.
    for (auto& filter : notch)
    {
        // The arguments are b0, b1, b2, a0, a1, a2, so each filter passes its input through
        // unchanged until the first processNotch rewrites it. Allocating here keeps allocation off
        // the audio thread.
        filter.coefficients = new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f);
        filter.reset();
    }
}

float VoiceFilter::maximumCutoff() const noexcept
{
    // At 44.1 kHz the limit is 0.49 x 44100 = 21609, so it gives 20000. At 32 kHz it gives 15680.
    return (float) juce::jmin (20000.0, 0.49 * sampleRate);
}

void VoiceFilter::resetForNote (float cutoff, float resonance) noexcept
{
    ladder.setCutoffFrequencyHz (juce::jlimit (20.0f, maximumCutoff(), cutoff));
    ladder.setResonance (juce::jlimit (0.0f, 1.0f, resonance));
    ladder.reset();
}

void VoiceFilter::process (juce::AudioBuffer<float>& buffer, int numSamples, FilterType type, FilterModel model,
                           float cutoff, float resonance, float drive) noexcept
{
    // An out-of-range cutoff is clamped here once, before it reaches any of the three filters.
    const auto safeCutoff = juce::jlimit (20.0f, maximumCutoff(), cutoff);
    if (type == FilterType::Notch)
        processNotch (buffer, numSamples, safeCutoff, resonance);
    else if (model == FilterModel::Clean)
        processClean (buffer, numSamples, type, safeCutoff, resonance);
    else
        processLadder (buffer, numSamples, type, safeCutoff, resonance, drive);
}

void VoiceFilter::processNotch (juce::AudioBuffer<float>& buffer, int numSamples, float cutoff, float resonance) noexcept
{
    const auto w = juce::MathConstants<double>::twoPi * cutoff / sampleRate;
    // The notch Q is 8 x resonance + 1, so resonance 0 gives Q 1 (wide) and resonance 1 gives Q 9
    // (narrow). For example, 1 kHz at 48 kHz gives w = 0.1309, and at resonance 0, alpha = 0.1305
    // / 2 = 0.065.
    const auto alpha = std::sin (w) / (2.0 * (8.0 * resonance + 1.0));
    const auto norm = 1.0 / (1.0 + alpha);
    const auto b0 = (float) norm;
    const auto b1 = (float) (-2.0 * std::cos (w) * norm);
    const auto a2 = (float) ((1.0 - alpha) * norm);

    // Only as many channels as there are notch filters (two) are filtered; any further channels
    // pass through.
    const auto channels = juce::jmin (buffer.getNumChannels(), (int) notch.size());
    for (int channel = 0; channel < channels; ++channel)
    {
        auto& filter = notch[(size_t) channel];
        auto* c = filter.coefficients->getRawCoefficients();
        // The raw layout is b0, b1, b2, a1, a2, already divided by a0. A notch has b2 = b0 and a1
        // = b1, so two values fill all five slots.
        c[0] = b0; c[1] = b1; c[2] = b0; c[3] = b1; c[4] = a2;
        auto* samples = buffer.getWritePointer (channel);
        for (int i = 0; i < numSamples; ++i)
            samples[i] = filter.processSample (samples[i]);
    }
}

void VoiceFilter::processClean (juce::AudioBuffer<float>& buffer, int numSamples, FilterType type, float cutoff,
                                float resonance) noexcept
{
    juce::dsp::AudioBlock<float> block (buffer);
    // Limits processing to the first numSamples of the buffer, which may be longer.
    auto region = block.getSubBlock (0, (size_t) numSamples);
    const juce::dsp::ProcessContextReplacing<float> context (region);
    // The second stage keeps its old state while a 12 dB type is playing.
    const auto stages = isSteep (type) ? 2 : 1;
    for (int s = 0; s < stages; ++s)
    {
        auto& stage = clean[(size_t) s];
        stage.setType (cleanTypeFor (type));
        stage.setCutoffFrequency (cutoff);
        // Maps resonance 0..1 onto the state-variable resonance 0.6..12, so 0.5 gives 6.3.
        stage.setResonance (0.6f + 11.4f * resonance);
        stage.process (context);
    }
}

void VoiceFilter::setUpLadder (FilterType type, float cutoff, float resonance, float drive) noexcept
{
    ladder.setMode (ladderModeFor (type));
    ladder.setCutoffFrequencyHz (juce::jlimit (20.0f, maximumCutoff(), cutoff));
    ladder.setResonance (juce::jlimit (0.0f, 1.0f, resonance));
    // Drive below 1 is raised to 1.
    ladder.setDrive (juce::jmax (1.0f, drive));
}

void VoiceFilter::processLadder (juce::AudioBuffer<float>& buffer, int numSamples, FilterType type, float cutoff,
                                 float resonance, float drive) noexcept
{
    setUpLadder (type, cutoff, resonance, drive);
    const VoiceLadderPass::Voice voice { &ladder, buffer.getArrayOfWritePointers(), buffer.getNumChannels() };
    // A single voice goes through the same pass as a batch, so a voice filtered alone gives the
    // same numbers as in a batch.
    VoiceLadderPass::process (&voice, 1, numSamples);
}
