#include "engine/synth/VoiceLadderPass.h"

#include <cmath>
#include <cstring>
#include <utility>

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
        Vec comp, drive2, gain2;
        Vec cutoff, cutoffTarget, cutoffStep, cutoffCountdown;
        Vec resonance, resonanceTarget, resonanceStep, resonanceCountdown;
    };

    struct LaneSource
    {
        VoiceLadder* ladder;
        size_t channel;
        float* samples;
        bool lastOfVoice;
        // False for the spare lanes that fill a register: they repeat a lane's work and keep nothing.
        bool written;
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

    // LookupTableTransform::processSample of the framework's saturation, for one value.
    float saturate (float x) noexcept
    {
        const auto index = saturation.scaler * juce::jlimit (SaturationTable::minInput, SaturationTable::maxInput, x)
                         + saturation.offset;
        const auto i = (int) index;
        const auto f = index - (float) i;
        return juce::jmap (f, saturation.data[(size_t) i], saturation.data[(size_t) i + 1]);
    }

    // A register of one value per lane, assembled in registers rather than through memory: a load that
    // gathers several earlier stores would wait for them on the feedback's critical path.
    template <typename Read, size_t... lane>
    Vec laneByLane (Read&& read, std::index_sequence<lane...>) noexcept
    {
        const Vec::vSIMDType values { read (lane)... };
        return Vec::fromNative (values);
    }

    template <typename Read>
    Vec laneByLane (Read&& read) noexcept
    {
        return laneByLane (read, std::make_index_sequence<(size_t) width>());
    }

    // Each step is taken for every register before the next step, so the registers' independent chains
    // stand side by side in the instruction stream and the processor overlaps them.
    template <int registers>
    void runRound (Lanes* lanes, const LaneSource* sources, int numSamples) noexcept
    {
        constexpr auto count = (size_t) registers, lanesUsed = count * (size_t) width;
        alignas (sizeof (Vec)) float output[lanesUsed];
        alignas (sizeof (Vec)) float feedbackIndex[lanesUsed];
        const auto& table = saturation.data;
        const auto scaler = Vec::expand (saturation.scaler), offset = Vec::expand (saturation.offset);

        for (int n = 0; n < numSamples; ++n)
        {
            Vec a1[count], resonance[count], position[count], truncated[count];
            for (size_t r = 0; r < count; ++r)
            {
                auto& l = lanes[r];
                a1[r] = nextSmoothed (l.cutoff, l.cutoffTarget, l.cutoffStep, l.cutoffCountdown);
                resonance[r] = nextSmoothed (l.resonance, l.resonanceTarget, l.resonanceStep, l.resonanceCountdown);
                position[r] = scaler * clampToTable (l.drive2 * l.state[4]) + offset;
                truncated[r] = Vec::truncate (position[r]);
                truncated[r].copyToRawArray (feedbackIndex + r * (size_t) width);
            }

            Vec a[count];
            for (size_t r = 0; r < count; ++r)
            {
                const auto& l = lanes[r];
                const auto* index = feedbackIndex + r * (size_t) width;
                const auto* source = sources + r * (size_t) width;
                const auto y0 = laneByLane ([&] (size_t k) { return table[(size_t) (int) index[k]]; });
                const auto y1 = laneByLane ([&] (size_t k) { return table[(size_t) (int) index[k] + 1]; });
                const auto feedbackSaturated = y0 + (position[r] - truncated[r]) * (y1 - y0);
                // The input's saturation was taken before the sample loop.
                const auto dx = laneByLane ([&] (size_t k) { return source[k].samples[n]; });
                a[r] = dx + resonance[r] * -4.0f * (l.gain2 * feedbackSaturated - dx * l.comp);
            }

            Vec b0[count], b1[count];
            for (size_t r = 0; r < count; ++r)
            {
                const auto g = a1[r] * -1.0f + 1.0f;
                b0[r] = g * (float) 0.76923076923;
                b1[r] = g * (float) 0.23076923076;
            }

            // Each stage of the ladder feeds the next: b from a, c from b, and so on.
            Vec stage[numStates][count];
            for (size_t r = 0; r < count; ++r)
                stage[0][r] = a[r];
            for (size_t k = 1; k < numStates; ++k)
                for (size_t r = 0; r < count; ++r)
                {
                    const auto* s = lanes[r].state;
                    stage[k][r] = b1[r] * s[k - 1] + a1[r] * s[k] + b0[r] * stage[k - 1][r];
                }

            for (size_t r = 0; r < count; ++r)
            {
                auto& l = lanes[r];
                for (size_t k = 0; k < numStates; ++k)
                    l.state[k] = stage[k][r];
                const auto* A = l.outputMix;
                (stage[0][r] * A[0] + stage[1][r] * A[1] + stage[2][r] * A[2] + stage[3][r] * A[3] + stage[4][r] * A[4])
                    .copyToRawArray (output + r * (size_t) width);
            }

            for (size_t k = 0; k < lanesUsed; ++k)
                if (sources[k].written)
                    sources[k].samples[n] = output[k];
        }
    }

    template <int registers>
    void runRoundWith (int needed, Lanes* lanes, const LaneSource* sources, int numSamples) noexcept
    {
        if constexpr (registers < maxRegisters)
        {
            if (needed > registers)
            {
                runRoundWith<registers + 1> (needed, lanes, sources, numSamples);
                return;
            }
        }
        runRound<registers> (lanes, sources, numSamples);
    }
}

// Friend of VoiceLadder: moves a round's voices into lanes and back.
struct VoiceLadderPassRound
{
    static void load (Lanes& l, size_t e, const LaneSource& source) noexcept
    {
        const auto& ladder = *source.ladder;
        for (size_t k = 0; k < numStates; ++k)
        {
            l.state[k].set (e, ladder.state[source.channel][k]);
            l.outputMix[k].set (e, ladder.outputMix[k]);
        }
        l.comp.set (e, ladder.comp);
        l.drive2.set (e, ladder.drive2);
        l.gain2.set (e, ladder.gain2);
        l.cutoff.set (e, ladder.cutoffTransform.current);
        l.cutoffTarget.set (e, ladder.cutoffTransform.target);
        l.cutoffStep.set (e, ladder.cutoffTransform.step);
        l.cutoffCountdown.set (e, (float) ladder.cutoffTransform.countdown);
        l.resonance.set (e, ladder.scaledResonance.current);
        l.resonanceTarget.set (e, ladder.scaledResonance.target);
        l.resonanceStep.set (e, ladder.scaledResonance.step);
        l.resonanceCountdown.set (e, (float) ladder.scaledResonance.countdown);
    }

    // The first half of the ladder's input stage: dx = gain x saturation (drive x input), in place, a
    // register of samples at a time.
    static void saturateInput (const LaneSource& source, int numSamples) noexcept
    {
        const auto& ladder = *source.ladder;
        auto* samples = source.samples;
        const auto& table = saturation.data;
        const auto scaler = Vec::expand (saturation.scaler), offset = Vec::expand (saturation.offset);
        alignas (sizeof (Vec)) float chunk[(size_t) width], index[(size_t) width];
        int n = 0;
        for (; n + width <= numSamples; n += width)
        {
            std::memcpy (chunk, samples + n, sizeof (chunk));
            const auto position = scaler * clampToTable (Vec::fromRawArray (chunk) * ladder.drive) + offset;
            const auto truncated = Vec::truncate (position);
            truncated.copyToRawArray (index);
            const auto x0 = laneByLane ([&] (size_t k) { return table[(size_t) (int) index[k]]; });
            const auto x1 = laneByLane ([&] (size_t k) { return table[(size_t) (int) index[k] + 1]; });
            ((x0 + (position - truncated) * (x1 - x0)) * ladder.gain).copyToRawArray (chunk);
            std::memcpy (samples + n, chunk, sizeof (chunk));
        }
        for (; n < numSamples; ++n)
            samples[n] = ladder.gain * saturate (ladder.drive * samples[n]);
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
        const auto registers = (numLanes + width - 1) / width;
        for (int k = numLanes; k < registers * width; ++k)
            sources[k] = { sources[0].ladder, sources[0].channel, sources[0].samples, false, false };

        Lanes lanes[maxRegisters];
        for (int k = 0; k < registers * width; ++k)
            VoiceLadderPassRound::load (lanes[k / width], (size_t) (k % width), sources[k]);
        // The input's saturation does not wait on the feedback: it is taken for the whole block first.
        for (int k = 0; k < numLanes; ++k)
            VoiceLadderPassRound::saturateInput (sources[k], numSamples);
        runRoundWith<1> (registers, lanes, sources, numSamples);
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
            sources[numLanes++] = { voice.ladder, (size_t) channel, voice.channels[channel], channel == channels - 1, true };
        }
    }
    runPending();
}
