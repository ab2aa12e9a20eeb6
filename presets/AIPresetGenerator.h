#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "presets/AIHttpClient.h"

#include <functional>
#include <memory>

// Called on the message thread with the outcome of an accepted request: success and
// "Preset generated!", "NO_KEY" when no key is stored, or the error text of the request.
using AIResultCallback = std::function<void (bool success, const juce::String& message)>;

// Turns a description into a synth patch through the language-model service: the request runs on
// this thread, and the parameter object of the reply is applied on the message thread. Owned by the
// processor; outcomes posted before it is destroyed find it gone and do nothing.
class AIPresetGenerator : public juce::Thread
{
public:
    static constexpr const char* noKey = "NO_KEY";
    static constexpr const char* presetGenerated = "Preset generated!";
    static constexpr const char* noPresetParameters = "The reply held no preset parameters";
    static constexpr const char* invalidEndpoint = "AI endpoint refused: use https, or http on a loopback address";
    static constexpr int stopTimeoutMs = 35000;

    explicit AIPresetGenerator (juce::AudioProcessorValueTreeState& tree, AIHttpClient::Timeouts timeouts = {});
    ~AIPresetGenerator() override;

    // Starts the request, or drops it (the callback is never called) while one runs.
    void generate (const juce::String& description, AIResultCallback callback);

    void run() override;

    // Every parameter back to its default, then the reply's values for the parameters a reply may
    // set; then the callback hears of the success. A reply without one usable value of a sound
    // parameter (MODE is none: a reply always makes a synth patch) changes nothing and fails.
    static void applyAIPreset (juce::AudioProcessorValueTreeState& tree, const juce::var& reply,
                               const AIResultCallback& callback);

    // One parameter from the property of the same name: a plain value in the parameter's units,
    // through its range. A value that is missing, null, not finite, or neither a number, a boolean
    // nor a text that starts with a number changes nothing, nor does an unknown ID; MODE is only
    // ever set to Synth.
    static void setParameterFromJson (juce::AudioProcessorValueTreeState& tree, const juce::var& reply,
                                      const juce::String& parameterId);

    // The IDs a reply may set, in the order they are applied.
    static const juce::StringArray& replyParameterIds();

private:
    // Shared with every posted outcome: cleared by the destructor under the lock, so an outcome
    // either runs wholly before the generator goes or not at all.
    struct Liveness
    {
        juce::CriticalSection lock;
        bool alive = true;
    };

    void post (std::function<void()> outcome);
    void postFailure (const AIResultCallback& target, const juce::String& message);

    juce::AudioProcessorValueTreeState& parameterTree;
    juce::String prompt;
    AIResultCallback callback;
    juce::CriticalSection lock;
    const AIHttpClient httpClient;
    const std::shared_ptr<Liveness> liveness = std::make_shared<Liveness>();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AIPresetGenerator)
};
