#include "presets/AIPresetGenerator.h"

#include "engine/common/PlainParameters.h"
#include "engine/common/NumberText.h"
#include "presets/AIEndpoint.h"
#include "presets/AIMessagesRequest.h"
#include "presets/AIReplyParser.h"
#include "presets/ApiKeyFile.h"

#include <cfloat>
#include <cmath>

const juce::StringArray& AIPresetGenerator::replyParameterIds()
{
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
        const juce::ScopedLock aliveLock (liveness->lock);
        liveness->alive = false;
    }
    stopThread (stopTimeoutMs);
}

void AIPresetGenerator::generate (const juce::String& description, AIResultCallback callbackToUse)
{
    if (isThreadRunning())
        return;

    {
        const juce::ScopedLock handOver (lock);
        prompt = description;
        callback = std::move (callbackToUse);
    }
    startThread();
}

void AIPresetGenerator::post (std::function<void()> outcome)
{
    juce::MessageManager::callAsync ([alive = liveness, outcome = std::move (outcome)] {
        const juce::ScopedLock aliveLock (alive->lock);
        if (alive->alive)
            outcome();
    });
}

void AIPresetGenerator::postFailure (const AIResultCallback& target, const juce::String& message)
{
    post ([target, message] { target (false, message); });
}

void AIPresetGenerator::run()
{
    juce::String description;
    AIResultCallback target;
    {
        const juce::ScopedLock handOver (lock);
        description = prompt;
        target = callback;
    }

    const auto key = ApiKeyFile::loadApiKey();
    if (key.isEmpty())
        return postFailure (target, noKey);

    const auto endpoint = AIEndpoint::fromEnvironment();
    if (! endpoint.isValid())
        return postFailure (target, invalidEndpoint);

    const auto reply = httpClient.post (endpoint, AIMessagesRequest::headers (key), AIMessagesRequest::body (description),
                                        [this] { return threadShouldExit(); });
    if (threadShouldExit())
        return;

    const auto outcome = AIReplyParser::parse (reply);
    if (! outcome.succeeded())
        return postFailure (target, outcome.error);

    post ([&tree = parameterTree, parameters = outcome.parameters, target] { applyAIPreset (tree, parameters, target); });
}

void AIPresetGenerator::applyAIPreset (juce::AudioProcessorValueTreeState& tree, const juce::var& reply,
                                       const AIResultCallback& callback)
{
    for (auto* parameter : tree.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ranged->setValueNotifyingHost (ranged->getDefaultValue());

    for (const auto& id : replyParameterIds())
        setParameterFromJson (tree, reply, id);

    callback (true, presetGenerated);
}

void AIPresetGenerator::setParameterFromJson (juce::AudioProcessorValueTreeState& tree, const juce::var& reply,
                                              const juce::String& parameterId)
{
    const auto* properties = reply.getDynamicObject();
    if (properties == nullptr || ! properties->hasProperty (parameterId))
        return;

    const auto& value = properties->getProperty (parameterId);
    // A text is read by the framework's number reader, which overflows on overlong exponents.
    const auto text = value.toString();
    if (value.isString() && NumberText::hasOverlongExponent (text.toRawUTF8(), text.getNumBytesAsUTF8()))
        return;
    const double number = value;
    if (value.isVoid() || ! std::isfinite (number))
        return;

    // Finite doubles beyond float's range would turn infinite on the way into the parameter.
    PlainParameters::set (tree, parameterId, (float) juce::jlimit ((double) -FLT_MAX, (double) FLT_MAX, number));
}
