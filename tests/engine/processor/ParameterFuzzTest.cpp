/*
 * Plays sixteen seeded processors for 400 blocks of 256 stereo samples each, rewriting random
 * parameters with random normalised values before every block, adding note-ons and all-notes-off,
 * and checking each output sample on both channels.
 */
#include "engine/processor/AmbrelProcessor.h"

#include <gtest/gtest.h>

// Hosts and validators set parameters to arbitrary values while the instrument plays; whatever the
// combination, the output must stay finite, within full scale and free of denormals.
TEST (ParameterFuzzTest, AnyParameterCombinationRendersCleanAudio)
{
    for (int seed = 1; seed <= 16; ++seed)
    {
        SCOPED_TRACE ("seed " + juce::String (seed));
        juce::Random random (seed);
        AmbrelProcessor processor;
        processor.setRandomSeeds (seed);
        processor.prepareToPlay (48000.0, 256);
        const auto& parameters = processor.getParameters();
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        for (int block = 0; block < 400; ++block)
        {
            // Block 0 and every 50th block make as many changes as there are parameters and the
            // rest make six; indices are drawn with repeats, so some parameters may stay
            // untouched.
            for (int change = 0; change < (block % 50 == 0 ? parameters.size() : 6); ++change)
                parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (random.nextFloat());
            midi.clear();
            if (block % 10 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 24 + random.nextInt (84), (juce::uint8) (1 + random.nextInt (127))), random.nextInt (256));
            if (block % 10 == 7)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
            processor.processBlock (buffer, midi);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                {
                    const auto sample = buffer.getSample (channel, i);
                    ASSERT_TRUE (std::isfinite (sample)) << "block " << block;
                    ASSERT_LE (std::abs (sample), 1.0f) << "block " << block;
                    // A nonzero sample below the smallest normal float is a denormal.
                    ASSERT_TRUE (sample == 0.0f || std::abs (sample) >= std::numeric_limits<float>::min()) << "block " << block;
                }
        }
    }
}
