#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The instrument's parameters on a tree of their own, held by a processor that never plays. Presets
// that are not the live sound (a library instrument, a downloaded kit) are made on it: the live
// parameters, the notes they hold and the state a host reads stay as they are meanwhile.
class DetachedParameterTree
{
public:
    DetachedParameterTree();
    ~DetachedParameterTree();

    // Makes the tree a copy of the live one, as the live tree's own save would give it.
    void copyFrom (juce::AudioProcessorValueTreeState& live);

    juce::AudioProcessorValueTreeState& getParameters() noexcept;

private:
    class Holder;
    std::unique_ptr<Holder> holder;

    JUCE_DECLARE_NON_COPYABLE (DetachedParameterTree)
};
