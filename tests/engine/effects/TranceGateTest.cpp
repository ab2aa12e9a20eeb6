#include "engine/processor/AmbrelProcessor.h"
#include "engine/effects/MasterEffectsRig.h"
#include "support/FakePlayHead.h"
#include "support/OfflineRender.h"

#include "support/Parameters.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_support;

namespace
{
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 512;
    constexpr double samplesPerSixteenthAt120 = sampleRate * 60.0 / 120.0 / 4.0; // 5512.5

    // Renders whole blocks while the fake host's transport moves on with them.
    void renderWithHost (AmbrelProcessor& processor, FakePlayHead& head, int numBlocks)
    {
        const auto startPpq = head.ppqPosition;
        const auto bpm = head.bpm.value_or (120.0);
        renderOffline (processor, 2, numBlocks * blockSize, blockSize, [&] (juce::MidiBuffer&, int start, int)
                       {
                           if (head.playing)
                               head.ppqPosition = startPpq + start / sampleRate * bpm / 60.0;
                       });
        if (head.playing)
            head.ppqPosition = startPpq + numBlocks * blockSize / sampleRate * bpm / 60.0;
    }

    struct GateProcessor
    {
        GateProcessor()
        {
            testing_support::setRawParameter (processor.parameters, "GATE_ON", 1.0f);
            processor.setPlayHead (&head);
            processor.prepareToPlay (sampleRate, blockSize);
        }

        AmbrelProcessor processor;
        FakePlayHead head;
    };
}

// A playing host places the gate on its bar: the step is the sixteenth at the end of the block.
TEST (TranceGateTest, StepFollowsThePlayingHostsPosition)
{
    struct Case { double ppq; int step; };
    for (const auto& c : { Case { 3.9, 15 }, Case { 4.0, 0 }, Case { -0.1, 15 }, Case { 1.3, 5 }, Case { 10.5, 10 } })
    {
        GateProcessor rig;
        rig.head.bpm = 120.0;
        rig.head.playing = true;
        rig.head.ppqPosition = c.ppq;
        renderWithHost (rig.processor, rig.head, 1);
        EXPECT_EQ (rig.processor.playingGateStep.load(), c.step) << "ppq " << c.ppq;
    }
}

// When the transport stops the gate runs on from where the host left it, at the host's last tempo
// when it still gives one, and at 120 BPM without a play head or with a tempo of 0.
TEST (TranceGateTest, StoppedOrMissingHostRunsTheFreeClock)
{
    GateProcessor stopped;
    stopped.head.bpm = 120.0;
    stopped.head.playing = true;
    stopped.head.ppqPosition = 1.0;
    renderWithHost (stopped.processor, stopped.head, 1);
    EXPECT_EQ (stopped.processor.playingGateStep.load(), 4);
    stopped.head.playing = false;
    renderWithHost (stopped.processor, stopped.head, 60);
    const auto expectedStep = (int) (4.0 + 61 * blockSize / samplesPerSixteenthAt120);
    EXPECT_EQ (stopped.processor.playingGateStep.load(), expectedStep);

    for (const auto& bpm : { std::optional<double> {}, std::optional<double> { 0.0 } })
    {
        GateProcessor freeRunning;
        freeRunning.head.bpm = bpm;
        if (! bpm.has_value())
            freeRunning.processor.setPlayHead (nullptr);
        for (int block = 1; block <= 50; ++block)
        {
            renderWithHost (freeRunning.processor, freeRunning.head, 1);
            EXPECT_EQ (freeRunning.processor.playingGateStep.load(), (int) (block * blockSize / samplesPerSixteenthAt120))
                << "block " << block;
        }
    }
}

TEST (TranceGateTest, GateOffShowsNoStep)
{
    GateProcessor rig;
    renderWithHost (rig.processor, rig.head, 3);
    EXPECT_GE (rig.processor.playingGateStep.load(), 0);
    testing_support::setRawParameter (rig.processor.parameters, "GATE_ON", 0.0f);
    renderWithHost (rig.processor, rig.head, 1);
    EXPECT_EQ (rig.processor.playingGateStep.load(), -1);
}

// Step levels are thirds; without retriggers a step holds its level, with one it plucks: a 3 ms
// rise and a decay that has nearly closed by the middle of the step.
TEST (TranceGateTest, StepsShapeTheSignal)
{
    struct Case { int stepValue; bool retrigger; double gainMidStep; double tolerance; };
    const double attack = 0.003 * 120.0 / 15.0;
    const Case cases[] { { 3, false, 1.0, 1.0e-3 }, { 2, false, 2.0 / 3.0, 1.0e-3 }, { 1, false, 1.0 / 3.0, 1.0e-3 },
                         { 0, false, 0.0, 1.0e-3 }, { 0, true, 0.0, 1.0e-3 },
                         { 3, true, std::exp (-(0.5 - attack) / 0.16), 0.01 } };
    for (const auto& c : cases)
    {
        MasterEffectsRig rig;
        rig.set ("GATE_ON", 1.0f);
        for (int n = 1; n <= TranceGate::numSteps; ++n)
        {
            rig.set ("GATE_STEP_" + juce::String (n), n % 2 == 0 ? (float) c.stepValue : 3.0f);
            rig.set ("GATE_RETRIG_" + juce::String (n), n % 2 == 0 && c.retrigger ? 1.0f : 0.0f);
        }

        juce::AudioBuffer<float> audio (2, 8 * (int) samplesPerSixteenthAt120);
        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::fill (audio.getWritePointer (channel), 0.5f, audio.getNumSamples());
        rig.process (audio);

        for (int step = 0; step < 8; ++step)
        {
            const auto middle = (int) ((step + 0.5) * samplesPerSixteenthAt120);
            const auto expected = step % 2 == 1 ? c.gainMidStep : 1.0;
            EXPECT_NEAR (audio.getSample (0, middle) / 0.5, expected, c.tolerance)
                << "value " << c.stepValue << " retrigger " << c.retrigger << " step " << step;
        }
    }
}
