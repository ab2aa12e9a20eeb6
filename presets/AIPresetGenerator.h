#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "presets/AIHttpClient.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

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
    static constexpr const char* silentPatch = "The reply made a silent patch";
    static constexpr const char* invalidEndpoint = "AI endpoint refused: use https, or http on a loopback address";
    static constexpr int stopTimeoutMs = 35000;
    // A patch whose held chord peaks below this cannot be heard. The factory set's quietest preset
    // peaks near -31 dBFS on the same measurement, replies with units or slipped units near -100.
    static constexpr float silentPeakDecibels = -70.0f;

    struct Outcome
    {
        bool success = false;
        juce::String message;
    };

    // Whatever shows the generator's requests (the editor's AI strip) hears when one starts and how it
    // ended, whichever of them started it: a view made while a request runs follows it to its end.
    // Told on the message thread.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void aiRequestStarted() = 0;
        virtual void aiRequestEnded (bool success, const juce::String& message) = 0;
    };

    explicit AIPresetGenerator (juce::AudioProcessorValueTreeState& tree, AIHttpClient::Timeouts timeouts = {});
    ~AIPresetGenerator() override;

    // Starts the request, or drops it (the callback is never called) while one is open. The callback,
    // when set, hears of this request's outcome once, before the listeners do.
    void generate (const juce::String& description, AIResultCallback callback);
    // From an accepted request until its outcome has reached the message thread.
    bool isBusy() const noexcept { return requestOpen.load(); }

    // Message thread only.
    void addListener (Listener& listener) { listeners.add (&listener); }
    void removeListener (Listener& listener) { listeners.remove (&listener); }

    // The last request's outcome while it still stands, so that an editor opened after it landed shows
    // it: kept until whatever shows it is given the next action (forgetOutcome), with the count of sound
    // changes (onCountSoundChanges) at its landing. A missing key is no outcome to show. Message thread.
    struct StandingOutcome
    {
        Outcome outcome;
        int soundChanges = 0;
    };
    const std::optional<StandingOutcome>& getStandingOutcome() const noexcept { return standingOutcome; }
    void forgetOutcome() { standingOutcome.reset(); }

    // The description being written for the next request, kept while no editor shows it. Message thread.
    juce::String draftDescription;

    void run() override;

    // The success step, on the message thread: the reply's values as the sound (applyReplyValues), then
    // a held chord measured; a patch that cannot be heard gives the sound back as it was and fails.
    Outcome applyAIPreset (const juce::var& reply);

    // Every parameter back to its default, then the reply's values for the parameters a reply may set.
    // A reply without one usable value of a sound parameter (MODE is none: a reply always makes a synth
    // patch) changes nothing: false.
    static bool applyReplyValues (juce::AudioProcessorValueTreeState& tree, const juce::var& reply);

    // One parameter from the property of the same name: a plain value in the parameter's units,
    // through its range. A value that is missing, null, not finite, or neither a number, a boolean
    // nor a text that starts with a number changes nothing, nor does an unknown ID; MODE is only
    // ever set to Synth.
    static void setParameterFromJson (juce::AudioProcessorValueTreeState& tree, const juce::var& reply,
                                      const juce::String& parameterId);

    // The IDs a reply may set, in the order they are applied.
    static const juce::StringArray& replyParameterIds();

    // Lent by the instrument that owns the generator, set before its first request; message thread.
    // The peak of a held chord of the live patch in dBFS; without it every applied patch counts as heard.
    std::function<float()> onMeasurePeakDecibels;
    // A reply's patch became the sound: it is no preset's file, whatever name the current preset has.
    std::function<void()> onPatchApplied;
    // The instrument's count of sound changes, stamped on each outcome; without it every outcome has 0.
    std::function<int()> onCountSoundChanges;

private:
    // Shared with every posted outcome: cleared by the destructor under the lock, so an outcome
    // either runs wholly before the generator goes or not at all.
    struct Liveness
    {
        juce::CriticalSection lock;
        bool alive = true;
    };

    // The outcome is made on the message thread, then told to the request's callback and the listeners.
    void post (std::function<Outcome()> outcome, AIResultCallback target);
    void postFailure (AIResultCallback target, const juce::String& message);
    void finish (const Outcome& outcome, const AIResultCallback& target);
    bool isAudible() const;

    juce::AudioProcessorValueTreeState& parameterTree;
    juce::String prompt;
    AIResultCallback callback;
    juce::CriticalSection lock;
    const AIHttpClient httpClient;
    std::atomic<bool> requestOpen { false };
    juce::ListenerList<Listener> listeners;
    std::optional<StandingOutcome> standingOutcome;
    const std::shared_ptr<Liveness> liveness = std::make_shared<Liveness>();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AIPresetGenerator)
};
