#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// Counts every change of what the processor's state holds: a parameter moved (on any thread), the
// parameter tree edited or replaced (a preset loaded, a state restored), and the changes the processor
// reports of what it keeps beside the tree (zones, harmonics). Whoever must notice changes compares
// counts instead of building states, which takes the message thread tens of milliseconds for a large
// sampler instrument. A member of the processor, after its parameter tree.
class StateChangeCount : private juce::AudioProcessorListener, private juce::ValueTree::Listener
{
public:
    StateChangeCount (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& tree);
    ~StateChangeCount() override;

    StateChangeCount (const StateChangeCount&) = delete;
    StateChangeCount& operator= (const StateChangeCount&) = delete;

    juce::uint32 get() const noexcept { return count.load (std::memory_order_relaxed); }
    // Lock-free: also called on the audio thread.
    void noteChange() noexcept { count.fetch_add (1, std::memory_order_relaxed); }

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { noteChange(); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { noteChange(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { noteChange(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { noteChange(); }
    void valueTreeRedirected (juce::ValueTree&) override { noteChange(); }

    juce::AudioProcessor& processor;
    juce::AudioProcessorValueTreeState& tree;
    std::atomic<juce::uint32> count { 0 };
};
