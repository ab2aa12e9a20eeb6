#include "engine/synth/VoiceLadderPass.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

// The framework's ladder filter and ours, side by side: each voice of a pass gets the same settings and
// input as a framework filter of its own, block after block, and both must produce the same samples.
namespace
{
    using Mode = juce::dsp::LadderFilterMode;
    constexpr int numBlocks = 32, maximumBlock = 700;
    // Through these blocks the settings hold still, long enough for the smoothing to reach them.
    constexpr int firstHeldBlock = 20, lastHeldBlock = 27;
    // The channel counts of the voices in one pass: 20 lanes, so the pass takes two rounds and the
    // ninth voice is split between them.
    const std::vector<int> voiceChannels { 2, 1, 3, 2, 2, 2, 1, 2, 2, 3 };

    struct LadderCase
    {
        Mode mode, laterMode;
        float drive;
        double sampleRate;
    };

    struct Pair
    {
        juce::dsp::LadderFilter<float> framework;
        VoiceLadder ours;
        juce::AudioBuffer<float> frameworkAudio, ourAudio;
    };

    // Noise with now and then a peak far beyond the saturation table's range.
    float nextInput (juce::Random& random)
    {
        const auto x = 2.0f * random.nextFloat() - 1.0f;
        return random.nextInt (50) == 0 ? 8.0f * x : x;
    }
}

class VoiceLadderPassAgainstFramework : public ::testing::TestWithParam<LadderCase> {};

TEST_P (VoiceLadderPassAgainstFramework, FiltersExactlyAsTheFrameworksLadder)
{
    const auto c = GetParam();
    std::vector<std::unique_ptr<Pair>> pairs;
    for (auto channels : voiceChannels)
    {
        auto pair = std::make_unique<Pair>();
        pair->framework.prepare ({ c.sampleRate, (juce::uint32) maximumBlock, (juce::uint32) channels });
        pair->ours.prepare (c.sampleRate, channels);
        pair->frameworkAudio.setSize (channels, maximumBlock);
        pair->ourAudio.setSize (channels, maximumBlock);
        pairs.push_back (std::move (pair));
    }

    juce::Random random (42);
    int blockStart = 0;
    for (int block = 0; block < numBlocks; ++block)
    {
        const auto held = block >= firstHeldBlock && block <= lastHeldBlock;
        const auto numSamples = block == 3 ? 1 : held ? maximumBlock : 1 + random.nextInt (maximumBlock);
        const auto settingsBlock = held ? firstHeldBlock : block;
        std::vector<VoiceLadderPass::Voice> parts;
        for (size_t v = 0; v < pairs.size(); ++v)
        {
            auto& p = *pairs[v];
            // Each voice sweeps cutoff and resonance at its own pace; the drive rises over the blocks.
            const auto phase = (float) settingsBlock * (float) (v + 1) / (float) numBlocks;
            const auto cutoff = 20.0f * std::pow (1000.0f, std::fmod (phase, 1.0f));
            const auto resonance = std::fmod (0.37f * (float) ((int) v + settingsBlock), 1.0f);
            const auto drive = c.drive * (1.0f + 0.2f * (float) settingsBlock);
            const auto mode = block < numBlocks / 2 ? c.mode : c.laterMode;
            p.framework.setMode (mode);
            p.framework.setCutoffFrequencyHz (cutoff);
            p.framework.setResonance (resonance);
            p.framework.setDrive (drive);
            p.ours.setMode (mode);
            p.ours.setCutoffFrequencyHz (cutoff);
            p.ours.setResonance (resonance);
            p.ours.setDrive (drive);
            if (block == 6 && v == 2)
            {
                p.framework.reset();
                p.ours.reset();
            }

            for (int ch = 0; ch < p.frameworkAudio.getNumChannels(); ++ch)
                for (int i = 0; i < numSamples; ++i)
                {
                    const auto x = nextInput (random);
                    p.frameworkAudio.setSample (ch, i, x);
                    p.ourAudio.setSample (ch, i, x);
                }

            juce::dsp::AudioBlock<float> audio (p.frameworkAudio);
            auto region = audio.getSubBlock (0, (size_t) numSamples);
            p.framework.process (juce::dsp::ProcessContextReplacing<float> (region));
            parts.push_back ({ &p.ours, p.ourAudio.getArrayOfWritePointers(), p.ourAudio.getNumChannels() });
        }

        VoiceLadderPass::process (parts.data(), (int) parts.size(), numSamples);

        for (size_t v = 0; v < pairs.size(); ++v)
        {
            const auto& p = *pairs[v];
            for (int ch = 0; ch < p.frameworkAudio.getNumChannels(); ++ch)
                for (int i = 0; i < numSamples; ++i)
                    ASSERT_EQ (p.ourAudio.getSample (ch, i), p.frameworkAudio.getSample (ch, i))
                        << "voice " << v << ", channel " << ch << ", sample " << blockStart + i;
        }
        blockStart += numSamples;
    }
}

namespace
{
    std::string ladderCaseName (const ::testing::TestParamInfo<LadderCase>& param)
    {
        static const char* const modes[] { "LPF12", "HPF12", "BPF12", "LPF24", "HPF24", "BPF24" };
        const auto& c = param.param;
        return std::string (modes[(int) c.mode]) + "Then" + modes[(int) c.laterMode] + "_Drive"
               + testing_support::numberInName (c.drive) + "_" + testing_support::numberInName (c.sampleRate) + "Hz";
    }
}

INSTANTIATE_TEST_SUITE_P (
    EveryMode, VoiceLadderPassAgainstFramework,
    ::testing::Values (LadderCase { Mode::LPF24, Mode::HPF12, 1.0f, 88200.0 },
                       LadderCase { Mode::LPF12, Mode::BPF24, 2.5f, 88200.0 },
                       LadderCase { Mode::HPF24, Mode::LPF24, 11.0f, 96000.0 },
                       LadderCase { Mode::HPF12, Mode::BPF12, 6.0f, 44100.0 },
                       LadderCase { Mode::BPF24, Mode::LPF12, 1.2f, 88200.0 },
                       LadderCase { Mode::BPF12, Mode::HPF24, 4.0f, 32000.0 }),
    ladderCaseName);
