#include "engine/synth/VoiceLadderPass.h"

#include <cmath>

// The arithmetic below is the framework's LadderFilter::processSample and SmoothedValue::getNextValue
// written once for a register of lanes: the same operations on the same float values in the same order,
// so each lane rounds exactly as the framework's filter does. (The baseline x86-64 instruction set has
// no fused multiply-add, so no product is fused with a sum here or there.)
namespace
{
    using Vec = juce::dsp::SIMDRegister<float>;
    constexpr int width = (int) Vec::SIMDNumElements;
    constexpr int maxRegisters = VoiceLadderPass::lanesPerRound / width;
    constexpr auto numStates = VoiceLadder::numStates;
    static_assert (VoiceLadderPass::lanesPerRound % width == 0);

    // The framework ladder's saturation: tanh tabulated at 128 points over -5..5, with a guard point,
    // read with linear interpolation between neighbours.
    struct SaturationTable
    {
        static constexpr int numPoints = 128;
        static constexpr float minInput = -5.0f, maxInput = 5.0f;

        SaturationTable()
        {
            for (int i = 0; i < numPoints; ++i)
                data[(size_t) i] = std::tanh (juce::jlimit (minInput, maxInput,
                                                            juce::jmap ((float) i, 0.0f, (float) (numPoints - 1), minInput, maxInput)));
            data[(size_t) numPoints] = data[(size_t) numPoints - 1];
        }

        const float scaler = (float) (numPoints - 1) / (maxInput - minInput);
        const float offset = -minInput * scaler;
        std::array<float, numPoints + 1> data {};
    };

    const SaturationTable saturation;

    // One register of lanes: each lane one channel of one voice, with its voice's settings.
    struct Lanes
    {
        Vec state[numStates], outputMix[numStates];
        Vec comp, drive, drive2, gain, gain2;
        Vec cutoff, cutoffTarget, cutoffStep, cutoffCountdown;
        Vec resonance, resonanceTarget, resonanceStep, resonanceCountdown;
    };

    struct LaneSource
    {
        VoiceLadder* ladder;
        size_t channel;
        float* samples;
        bool lastOfVoice;
    };

    Vec clampToTable (Vec x) noexcept
    {
        return Vec::min (Vec::max (x, Vec::expand (SaturationTable::minInput)), Vec::expand (SaturationTable::maxInput));
    }

    // SmoothedValue::getNextValue: while counting down the value takes a step; the last step lands on the target.
    Vec nextSmoothed (Vec& current, Vec target, Vec step, Vec& countdown) noexcept
    {
        countdown = Vec::max (countdown - Vec::expand (1.0f), Vec::expand (0.0f));
        const auto moving = Vec::greaterThan (countdown, Vec::expand (0.0f));
        // One of the two terms is +0, and the values are never -0, so the sum is the chosen value exactly.
        current = ((current + step) & moving) + (target & ~moving);
        return current;
    }

    template <int registers>
    void runRound (Lanes* lanes, const LaneSource* sources, int numLanes, int numSamples) noexcept
    {
        constexpr auto used = (size_t) (registers * width), count = (size_t) registers;
        alignas (16) float input[used] {}, output[used] {};
        alignas (16) float inputIndex[used], feedbackIndex[used];
        alignas (16) float input0[used], input1[used], feedback0[used], feedback1[used];
        const auto& table = saturation.data;
        const auto scaler = Vec::expand (saturation.scaler), offset = Vec::expand (saturation.offset);

        for (int n = 0; n < numSamples; ++n)
        {
            for (int k = 0; k < numLanes; ++k)
                input[k] = sources[k].samples[n];

            Vec a1[count], resonance[count], inputPosition[count], feedbackPosition[count];
            for (int r = 0; r < registers; ++r)
            {
                auto& l = lanes[r];
                const auto offsetOf = (size_t) (r * width);
                a1[r] = nextSmoothed (l.cutoff, l.cutoffTarget, l.cutoffStep, l.cutoffCountdown);
                resonance[r] = nextSmoothed (l.resonance, l.resonanceTarget, l.resonanceStep, l.resonanceCountdown);
                inputPosition[r] = scaler * clampToTable (l.drive * Vec::fromRawArray (input + offsetOf)) + offset;
                feedbackPosition[r] = scaler * clampToTable (l.drive2 * l.state[4]) + offset;
                Vec::truncate (inputPosition[r]).copyToRawArray (inputIndex + offsetOf);
                Vec::truncate (feedbackPosition[r]).copyToRawArray (feedbackIndex + offsetOf);
            }

            // The table is read lane by lane; everything else works on whole registers.
            for (size_t k = 0; k < used; ++k)
            {
                const auto i = (size_t) inputIndex[k], j = (size_t) feedbackIndex[k];
                input0[k] = table[i];
                input1[k] = table[i + 1];
                feedback0[k] = table[j];
                feedback1[k] = table[j + 1];
            }

            for (int r = 0; r < registers; ++r)
            {
                auto& l = lanes[r];
                auto* s = l.state;
                const auto offsetOf = (size_t) (r * width);

                const auto x0 = Vec::fromRawArray (input0 + offsetOf), x1 = Vec::fromRawArray (input1 + offsetOf);
                const auto inputFraction = inputPosition[r] - Vec::fromRawArray (inputIndex + offsetOf);
                const auto inputSaturated = x0 + inputFraction * (x1 - x0);
                const auto y0 = Vec::fromRawArray (feedback0 + offsetOf), y1 = Vec::fromRawArray (feedback1 + offsetOf);
                const auto feedbackFraction = feedbackPosition[r] - Vec::fromRawArray (feedbackIndex + offsetOf);
                const auto feedbackSaturated = y0 + feedbackFraction * (y1 - y0);

                const auto g = a1[r] * -1.0f + 1.0f;
                const auto b0 = g * (float) 0.76923076923;
                const auto b1 = g * (float) 0.23076923076;

                const auto dx = l.gain * inputSaturated;
                const auto a = dx + resonance[r] * -4.0f * (l.gain2 * feedbackSaturated - dx * l.comp);

                const auto b = b1 * s[0] + a1[r] * s[1] + b0 * a;
                const auto c = b1 * s[1] + a1[r] * s[2] + b0 * b;
                const auto d = b1 * s[2] + a1[r] * s[3] + b0 * c;
                const auto e = b1 * s[3] + a1[r] * s[4] + b0 * d;

                s[0] = a;
                s[1] = b;
                s[2] = c;
                s[3] = d;
                s[4] = e;

                const auto* A = l.outputMix;
                (a * A[0] + b * A[1] + c * A[2] + d * A[3] + e * A[4]).copyToRawArray (output + offsetOf);
            }

            for (int k = 0; k < numLanes; ++k)
                sources[k].samples[n] = output[k];
        }
    }

    template <int registers>
    void runRoundWith (int needed, Lanes* lanes, const LaneSource* sources, int numLanes, int numSamples) noexcept
    {
        if constexpr (registers < maxRegisters)
        {
            if (needed > registers)
            {
                runRoundWith<registers + 1> (needed, lanes, sources, numLanes, numSamples);
                return;
            }
        }
        runRound<registers> (lanes, sources, numLanes, numSamples);
    }

    void set (Vec& v, size_t lane, float value) noexcept { v.set (lane, value); }
}

// Friend of VoiceLadder: moves a round's voices into lanes and back.
struct VoiceLadderPassRound
{
    static void load (Lanes& l, size_t e, const LaneSource& source) noexcept
    {
        const auto& ladder = *source.ladder;
        for (size_t k = 0; k < numStates; ++k)
        {
            set (l.state[k], e, ladder.state[source.channel][k]);
            set (l.outputMix[k], e, ladder.outputMix[k]);
        }
        set (l.comp, e, ladder.comp);
        set (l.drive, e, ladder.drive);
        set (l.drive2, e, ladder.drive2);
        set (l.gain, e, ladder.gain);
        set (l.gain2, e, ladder.gain2);
        set (l.cutoff, e, ladder.cutoffTransform.current);
        set (l.cutoffTarget, e, ladder.cutoffTransform.target);
        set (l.cutoffStep, e, ladder.cutoffTransform.step);
        set (l.cutoffCountdown, e, (float) ladder.cutoffTransform.countdown);
        set (l.resonance, e, ladder.scaledResonance.current);
        set (l.resonanceTarget, e, ladder.scaledResonance.target);
        set (l.resonanceStep, e, ladder.scaledResonance.step);
        set (l.resonanceCountdown, e, (float) ladder.scaledResonance.countdown);
    }

    // Every lane of a voice smooths alike; its last channel's lane hands the smoothing back, so a voice
    // split over two rounds smooths from the same start in both.
    static void store (const Lanes& l, size_t e, const LaneSource& source) noexcept
    {
        auto& ladder = *source.ladder;
        for (size_t k = 0; k < numStates; ++k)
            ladder.state[source.channel][k] = l.state[k].get (e);
        if (! source.lastOfVoice)
            return;
        ladder.cutoffTransform.current = l.cutoff.get (e);
        ladder.cutoffTransform.countdown = (int) l.cutoffCountdown.get (e);
        ladder.scaledResonance.current = l.resonance.get (e);
        ladder.scaledResonance.countdown = (int) l.resonanceCountdown.get (e);
    }
};

void VoiceLadderPass::process (const Voice* voices, int numVoices, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    LaneSource sources[lanesPerRound];
    int numLanes = 0;

    const auto runPending = [&]
    {
        if (numLanes == 0)
            return;
        Lanes lanes[maxRegisters];
        for (auto& l : lanes)
            l = Lanes {};
        for (int k = 0; k < numLanes; ++k)
            VoiceLadderPassRound::load (lanes[k / width], (size_t) (k % width), sources[k]);
        runRoundWith<1> ((numLanes + width - 1) / width, lanes, sources, numLanes, numSamples);
        for (int k = 0; k < numLanes; ++k)
            VoiceLadderPassRound::store (lanes[k / width], (size_t) (k % width), sources[k]);
        numLanes = 0;
    };

    for (int v = 0; v < numVoices; ++v)
    {
        const auto& voice = voices[v];
        const auto channels = juce::jmin (voice.numChannels, voice.ladder->getNumChannels());
        for (int channel = 0; channel < channels; ++channel)
        {
            if (numLanes == lanesPerRound)
                runPending();
            sources[numLanes++] = { voice.ladder, (size_t) channel, voice.channels[channel], channel == channels - 1 };
        }
    }
    runPending();
}
