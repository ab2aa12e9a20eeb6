/*
 * Runs one description-to-patch request at a time. generate() hands the prompt and callback over
 * under the lock and starts the thread, and run() loads the key, checks the endpoint, sends the
 * request and parses the reply. Every result reaches the message thread through post(), which
 * checks the shared liveness flag under its lock before finish() clears requestOpen, keeps the
 * standing outcome and tells the callback, then the listeners. A parsed reply is applied there by
 * applyAIPreset, which resets the ranged parameters to their defaults, writes the reply's usable
 * values and puts the earlier sound back when the measured peak counts as silent.
 */
#include "presets/AIPresetGenerator.h"

#include "engine/common/EngineTypes.h"
#include "engine/common/PlainParameters.h"
#include "engine/common/NumberText.h"
#include "presets/AIEndpoint.h"
#include "presets/AIMessagesRequest.h"
#include "presets/AIReplyParser.h"
#include "presets/ApiKeyFile.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <vector>

namespace
{
    // The framework reads a text by its leading number and anything else that is no number as 0, so
    // "Saw", [1, 2] or {"x": 1} would set a parameter to its lowest value: only numbers, booleans and
    // texts that start with a number are values.
    bool startsWithNumber (const juce::String& text)
    {
        // Allows one optional sign, then one optional point, before the digit: " -.5" and "+3x"
        // pass, while "-", "." and "e5" fail because the character reached is no digit.
        const auto trimmed = text.trimStart();
        auto p = trimmed.getCharPointer();
        if (*p == '-' || *p == '+')
            ++p;
        if (*p == '.')
            ++p;
        return juce::CharacterFunctions::isDigit (*p);
    }

    // The property's value as a plain number, or nothing when it is no usable value.
    std::optional<double> usableValue (const juce::var& reply, const juce::String& parameterId)
    {
        const auto* properties = reply.getDynamicObject();
        // A reply that is no object, or one that lacks the ID, gives nothing, so in
        // applyReplyValues that parameter keeps the default it was just reset to.
        if (properties == nullptr || ! properties->hasProperty (parameterId))
            return {};

        const auto& value = properties->getProperty (parameterId);
        if (value.isString())
        {
            // A text is read by the framework's number reader, which overflows on overlong exponents.
            const auto text = value.toString();
            if (! startsWithNumber (text) || NumberText::hasOverlongExponent (text.toRawUTF8(), text.getNumBytesAsUTF8()))
                return {};
        }
        else if (! (value.isInt() || value.isInt64() || value.isDouble() || value.isBool()))
        {
            return {};
        }
        // The var's conversion reads a text by its leading number and turns true into 1 and false
        // into 0.
        const double number = value;
        // Infinities and NaN give nothing, so no parameter is ever set from them.
        if (! std::isfinite (number))
            return {};
        return number;
    }

    // The one reply ID that never counts as a sound value, and the one whose value is always
    // replaced by Synth.
    constexpr const char* modeId = "MODE";

    // The sound a reply may replace is the parameters alone: zones and harmonics stay as they are.
    std::vector<float> normalisedValues (juce::AudioProcessor& processor)
    {
        // Holds one entry per parameter, in the processor's order, so restoreNormalisedValues can
        // put each one back by index.
        std::vector<float> values;
        for (auto* parameter : processor.getParameters())
            values.push_back (parameter->getValue());
        return values;
    }

    void restoreNormalisedValues (juce::AudioProcessor& processor, const std::vector<float>& values)
    {
        const auto& parameters = processor.getParameters();
        // Stops at the shorter of the two lists, so neither the snapshot nor the parameter list is
        // indexed past its end.
        for (size_t i = 0; i < values.size() && i < (size_t) parameters.size(); ++i)
            parameters[(int) i]->setValueNotifyingHost (values[i]);
    }

    // What is left of run() once its outcome is posted is its return.
    constexpr int leavingRunMs = 1000;

    bool holdsPresetParameters (const juce::var& reply)
    {
        const auto& ids = AIPresetGenerator::replyParameterIds();
        // Returns true at the first ID other than MODE with a usable value: {"MODE": 1} alone
        // gives false, while {"MODE": 1, "GAIN": "0.5"} gives true.
        return std::any_of (ids.begin(), ids.end(),
                            [&reply] (const juce::String& id) { return id != modeId && usableValue (reply, id).has_value(); });
    }
}

const juce::StringArray& AIPresetGenerator::replyParameterIds()
{
    // Built once on first use. This order is the order in which applyReplyValues writes the
    // values.
    static const juce::StringArray ids {
        "MODE", "OSC_WAVEFORM", "OSC2_WAVEFORM", "OSC2_PITCH", "OSC2_FINE", "OSC_MIX", "DETUNE", "SUB_LEVEL",
        "NOISE_LEVEL", "FILTER_CUTOFF", "FILTER_RESONANCE", "FILTER_TYPE", "FILTER_DRIVE", "FILTER_KEYTRACK",
        "ATTACK", "DECAY", "SUSTAIN", "RELEASE", "FILT_ATTACK", "FILT_DECAY", "FILT_SUSTAIN", "FILT_RELEASE",
        "FILTER_ENV_AMT", "LFO1_RATE", "LFO1_DEPTH", "LFO1_WAVE", "LFO1_DEST", "VIBRATO_RATE", "VIBRATO_DEPTH",
        "GLIDE_TIME", "VELOCITY_DEPTH", "VELOCITY_TO_FILTER", "UNISON_VOICES", "UNISON_SPREAD", "MASTER_TUNE",
        "PITCH_ENV_AMT", "PITCH_ENV_DECAY", "STEREO_WIDTH", "EQ_LOW", "EQ_HIGH", "GAIN", "DRIVE", "CHORUS_RATE",
        "CHORUS_DEPTH", "CHORUS_MIX", "REVERB_SIZE", "REVERB_MIX", "DELAY_TIME", "DELAY_FEEDBACK", "DELAY_MIX",
        "FM_AMOUNT", "SYNC_AMOUNT", "PULSE_WIDTH", "WT_POSITION", "OCTAVE_LEVEL", "FILTER_MODEL", "LFO2_RATE",
        "LFO2_DEPTH", "LFO2_WAVE", "LFO2_DEST", "BODY", "COMP_AMOUNT", "REVERB_SHIMMER", "TREMOLO_ON",
        "TREMOLO_RATE", "LESLIE", "DRAWBAR_1", "DRAWBAR_2", "DRAWBAR_3", "DRAWBAR_4", "DRAWBAR_5", "DRAWBAR_6",
        "DRAWBAR_7", "DRAWBAR_8", "DRAWBAR_9"
    };
    return ids;
}

AIPresetGenerator::AIPresetGenerator (juce::AudioProcessorValueTreeState& tree, AIHttpClient::Timeouts timeouts)
    : juce::Thread ("AI Preset Generator"), parameterTree (tree), httpClient (timeouts)
{
}

AIPresetGenerator::~AIPresetGenerator()
{
    {
        // The flag drops under the same lock that each posted lambda holds while it runs, so any
        // lambda that runs after this sees false and does nothing.
        const juce::ScopedLock aliveLock (liveness->lock);
        liveness->alive = false;
    }
    // stopThread makes threadShouldExit true, which the abort check passed to httpClient.post
    // returns, and then waits up to stopTimeoutMs.
    stopThread (stopTimeoutMs);
}

void AIPresetGenerator::generate (const juce::String& description, AIResultCallback callbackToUse)
{
    // A request whose outcome has been told may still be leaving run(): that takes a moment.
    if (isBusy() || ! waitForThreadToExit (leavingRunMs))
        return;

    {
        // run() copies these under the same lock, so it never sees a prompt without its callback.
        const juce::ScopedLock handOver (lock);
        prompt = description;
        callback = std::move (callbackToUse);
    }
    // Set before the thread starts, so isBusy() stays true until finish() clears it, and any
    // generate() in between returns at once.
    requestOpen = true;
    // A new request hides the previous outcome from editors opened while it runs.
    standingOutcome.reset();
    startThread();
    listeners.call ([] (Listener& listener) { listener.aiRequestStarted(); });
}

void AIPresetGenerator::post (std::function<Outcome()> outcome, AIResultCallback target)
{
    // The liveness pointer is captured by value, so the lambda keeps it valid after the generator
    // is gone. outcome(), which may be applyAIPreset, runs only while the flag still holds.
    juce::MessageManager::callAsync ([this, alive = liveness, outcome = std::move (outcome), target = std::move (target)] {
        const juce::ScopedLock aliveLock (alive->lock);
        if (alive->alive)
            finish (outcome(), target);
    });
}

void AIPresetGenerator::postFailure (AIResultCallback target, const juce::String& message)
{
    post ([message] { return Outcome { false, message }; }, std::move (target));
}

void AIPresetGenerator::finish (const Outcome& outcome, const AIResultCallback& target)
{
    // Cleared before the callback and the listeners run, so a new generate() made from them is not
    // refused as busy.
    requestOpen = false;
    standingOutcome.reset();
    // A missing key never becomes a standing outcome, so after the reset none stands.
    if (outcome.message != noKey)
        standingOutcome = StandingOutcome { outcome, onCountSoundChanges != nullptr ? onCountSoundChanges() : 0 };
    // The request's own callback is told first, and the listeners after it.
    if (target != nullptr)
        target (outcome.success, outcome.message);
    listeners.call ([&outcome] (Listener& listener) { listener.aiRequestEnded (outcome.success, outcome.message); });
}

void AIPresetGenerator::run()
{
    juce::String description;
    AIResultCallback target;
    {
        const juce::ScopedLock handOver (lock);
        description = prompt;
        // std::exchange empties the stored callback, so each callback is told of one request at
        // most once.
        target = std::exchange (callback, {});
    }

    // A missing or unacceptable key loads as empty, which posts NO_KEY.
    const auto key = ApiKeyFile::loadApiKey();
    if (key.isEmpty())
        return postFailure (std::move (target), noKey);

    const auto endpoint = AIEndpoint::fromEnvironment();
    if (! endpoint.isValid())
        return postFailure (std::move (target), invalidEndpoint);

    // Blocks this thread. The last argument lets the client give up once a stop has been asked
    // for.
    const auto reply = httpClient.post (endpoint, AIMessagesRequest::headers (key), AIMessagesRequest::body (description),
                                        [this] { return threadShouldExit(); });
    // When a stop has been asked for, nothing is posted, so neither the callback nor the listeners
    // hear of this request.
    if (threadShouldExit())
        return;

    const auto outcome = AIReplyParser::parse (reply);
    if (! outcome.succeeded())
        return postFailure (std::move (target), outcome.error);

    // The parameter object is copied into the lambda and applied on the message thread.
    post ([this, parameters = outcome.parameters] { return applyAIPreset (parameters); }, std::move (target));
}

AIPresetGenerator::Outcome AIPresetGenerator::applyAIPreset (const juce::var& reply)
{
    // Taken before the reset to defaults, so a silent patch puts back exactly the sound that was
    // there before.
    const auto soundBefore = normalisedValues (parameterTree.processor);
    // Returns false with every parameter untouched, because the reset to defaults only happens
    // after holdsPresetParameters passes.
    if (! applyReplyValues (parameterTree, reply))
        return { false, noPresetParameters };

    if (! isAudible())
    {
        restoreNormalisedValues (parameterTree.processor, soundBefore);
        return { false, silentPatch };
    }
    // Called only when a patch is kept, never on the rollback.
    if (onPatchApplied != nullptr)
        onPatchApplied();
    return { true, presetGenerated };
}

bool AIPresetGenerator::isAudible() const
{
    // A peak of exactly -70 dBFS counts as heard, and -70.1 does not.
    return onMeasurePeakDecibels == nullptr || onMeasurePeakDecibels() >= silentPeakDecibels;
}

bool AIPresetGenerator::applyReplyValues (juce::AudioProcessorValueTreeState& tree, const juce::var& reply)
{
    if (! holdsPresetParameters (reply))
        return false;

    // Only ranged parameters are reset. This turns a reply naming a few values into a whole patch
    // instead of a change to the old sound.
    for (auto* parameter : tree.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ranged->setValueNotifyingHost (ranged->getDefaultValue());

    for (const auto& id : replyParameterIds())
        setParameterFromJson (tree, reply, id);
    return true;
}

// Works from the plain number that usableValue gives, so parameters that are missing or unusable
// are left untouched.
void AIPresetGenerator::setParameterFromJson (juce::AudioProcessorValueTreeState& tree, const juce::var& reply,
                                              const juce::String& parameterId)
{
    auto number = usableValue (reply, parameterId);
    // MODE given as "2" or true alike becomes Synth. The clamp to float's range keeps, for
    // example, 1e300 finite at FLT_MAX before the parameter's own range limits it.
    if (! number.has_value())
        return;
    // The service makes synth patches: a reply's other modes would play an empty sampler.
    if (parameterId == modeId)
        number = (double) EngineMode::Synth;

    // Finite doubles beyond float's range would turn infinite on the way into the parameter.
    PlainParameters::set (tree, parameterId, (float) juce::jlimit ((double) -FLT_MAX, (double) FLT_MAX, *number));
}
