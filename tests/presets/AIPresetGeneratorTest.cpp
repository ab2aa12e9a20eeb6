/*
 * Tests the AI preset generator end to end, from the request it sends to what it does to the
 * instrument. Each fixture gets its own temporary data home holding a stored key, a local HTTP
 * server set as the endpoint through environment variables, and a parameter host. A request runs
 * on the generator's thread and reports through a callback posted to the message thread. Tests
 * therefore pump messages until the callback fires, then wait for the thread to end before
 * starting another request. Checks cover the request's wire form, the prompt's coverage of the
 * reply parameters, the outcome for each kind of reply, how one JSON value is forced into a
 * parameter's range, and dropped or stopped requests. At instrument level they check that unusable
 * or silent replies leave the sound as it was.
 */
#include "engine/processor/AmbrelProcessor.h"
#include "presets/AIMessagesRequest.h"
#include "presets/AIPresetGenerator.h"
#include "presets/ApiKeyFile.h"
#include "support/FactoryMarker.h"
#include "support/LocalHttpServer.h"
#include "support/MessagesServiceReply.h"
#include "support/MessagePump.h"
#include "support/OfflineRender.h"
#include "support/ParameterHost.h"
#include "support/PresetFolders.h"
#include "support/SampleFixtures.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

using testing_support::ScopedEnvironment;
using testing_support::messagesServiceReply;

namespace
{
    // Saved by SetUp into the data home, and expected back unchanged as the request's key header.
    constexpr const char* testKey = "sk-test-0123";

    // What one callback saw; calls counts the reports so a test can demand exactly one.
    struct Result
    {
        bool called = false;
        int calls = 0;
        bool success = false;
        juce::String message;
    };

    // The lambda holds its own copy of the shared pointer, so the Result outlives a destroyed
    // generator. While the generator keeps the callback, that copy is the only extra owner, which
    // the dropped-request test reads through use_count.
    AIResultCallback recordInto (std::shared_ptr<Result> result)
    {
        return [result] (bool success, const juce::String& message) {
            result->called = true;
            ++result->calls;
            result->success = success;
            result->message = message;
        };
    }

    // Wraps inner in depth brackets on each side, e.g. nested (3, "") gives "[[[]]]". Depth 100000
    // is used to go past any nesting a reply may have.
    std::string nested (int depth, const std::string& inner)
    {
        return std::string ((size_t) depth, '[') + inner + std::string ((size_t) depth, ']');
    }

    // Plain (not normalized) value read through the tree's atomic; id must name a parameter of the
    // tree.
    float rawValue (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
    {
        return tree.getRawParameterValue (id)->load();
    }

    // The default in plain units, so it compares directly with rawValue.
    float defaultValue (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
    {
        auto* parameter = tree.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getDefaultValue());
    }

    // Every parameter's plain value, in the processor's order.
    std::vector<float> rawValuesOf (juce::AudioProcessor& processor)
    {
        std::vector<float> values;
        // Each parameter is cast to RangedAudioParameter to turn its normalized value into plain
        // units, so every parameter of the processor must be a ranged one.
        for (auto* parameter : processor.getParameters())
            values.push_back (dynamic_cast<juce::RangedAudioParameter*> (parameter)->convertFrom0to1 (parameter->getValue()));
        return values;
    }

    // The peak of a chord held for half a second, rendered through the whole instrument.
    float heldChordPeak (AmbrelProcessor& instrument)
    {
        // The MIDI callback adds the three note-ons only for the block starting at sample 0, so
        // the chord is struck once and then held to the end.
        const auto chord = testing_support::renderOffline (instrument, 2, 22050, 512, [] (juce::MidiBuffer& midi, int start, int)
        {
            if (start == 0)
                for (const auto note : { 60, 64, 67 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 0);
        });
        // A NaN or infinite sample fails here rather than giving a meaningless peak.
        EXPECT_TRUE (chord.allFinite);
        return testing_support::peakOf (chord.audio);
    }

    // Every test has its own data home with a stored key, its own service on 127.0.0.1 and a
    // parameter tree of the instrument's layout.
    class AIPresetGeneratorTest : public ::testing::Test
    {
    protected:
        // Members start in declaration order: the data home exists before XDG_DATA_HOME points at
        // it, and the server exists before its URL becomes the endpoint. Destruction runs in
        // reverse, so both variables are restored before the server and folder go.
        TempFolder dataHome { "ambrel-ai" };
        ScopedEnvironment dataHomeVariable { "XDG_DATA_HOME", dataHome.get().getFullPathName().toRawUTF8() };
        LocalHttpServer server;
        ScopedEnvironment endpointVariable { "AMBREL_AI_ENDPOINT", server.baseUrl().toRawUTF8() };
        testing_support::ParameterHost processor;

        // The key file lands in the temporary data home, and the test stops if it cannot be
        // written.
        void SetUp() override { ASSERT_TRUE (ApiKeyFile::saveApiKey (testKey)); }

        // Runs one request to its outcome, and waits for the thread to end so the next is accepted.
        Result generateAndWait (AIPresetGenerator& generator, const juce::String& description)
        {
            // Shared, so a late callback still writes into live memory.
            auto result = std::make_shared<Result>();
            generator.generate (description, recordInto (result));
            // The callback is posted to the message thread, so it only runs while messages are
            // pumped.
            EXPECT_TRUE (pumpMessagesUntil ([&] { return result->called; }));
            // The generator accepts no new request while its thread runs, so a table of cases must
            // wait for the exit each time.
            EXPECT_TRUE (generator.waitForThreadToExit (60000));
            // Runs anything posted after the callback, so it cannot leak into the next request.
            pumpPendingMessages();
            return *result;
        }
    };
}

TEST_F (AIPresetGeneratorTest, TheServiceSeesThePathTheThreeHeadersAndTheBodyInOrder)
{
    // The reply's content does not matter here; only what the server received is checked.
    server.setReply ({ 200, messagesServiceReply ("{}") });
    AIPresetGenerator generator (processor.parameters);
    // A quote, a control character (code 7), a tab and a newline, to test how the description is
    // cleaned and escaped.
    const auto description = juce::String ("warm \"pad\"") + juce::String::charToString (7) + " with\ta\nslow attack";
    generateAndWait (generator, description);

    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 1u);
    const auto& request = requests[0];
    EXPECT_EQ (request.method, "POST");
    EXPECT_EQ (request.target, "/v1/messages");
    // Each header must come exactly once, with exactly this value.
    const std::pair<const char*, const char*> headers[] = { { "content-type", "application/json" },
                                                            { "x-api-key", testKey },
                                                            { "anthropic-version", "2023-06-01" } };
    for (const auto& [name, value] : headers)
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (request.countHeader (name), 1);
        EXPECT_EQ (request.header (name), value);
    }

    // One line of JSON that a strict reader takes: no raw line ends, no "\a".
    EXPECT_EQ (request.body.find ('\n'), std::string::npos);
    // "\a" is no JSON escape, so the control character must not be written that way.
    EXPECT_EQ (request.body.find ("\\a"), std::string::npos);
    // The body is taken as UTF-8 before parsing.
    const auto body = juce::JSON::parse (juce::String::fromUTF8 (request.body.data(), (int) request.body.size()));
    ASSERT_TRUE (body.isObject());
    const auto& fields = body.getDynamicObject()->getProperties();
    // Exactly four top-level fields, in this order; the parsed object keeps them in the order the
    // body wrote them.
    ASSERT_EQ (fields.size(), 4);
    const char* fieldOrder[] = { "model", "max_tokens", "system", "messages" };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (fields.getName (i).toString(), fieldOrder[i]);
    // The model name and the token cap are fixed values of the request.
    EXPECT_EQ (body["model"].toString(), "claude-opus-4-8");
    EXPECT_TRUE (body["max_tokens"].isInt());
    EXPECT_EQ ((int) body["max_tokens"], 1500);
    EXPECT_EQ (body["system"].toString(), AIMessagesRequest::systemPrompt());

    const auto* messages = body["messages"].getArray();
    ASSERT_NE (messages, nullptr);
    ASSERT_EQ (messages->size(), 1);
    const auto& message = messages->getReference (0);
    const auto& messageFields = message.getDynamicObject()->getProperties();
    ASSERT_EQ (messageFields.size(), 2);
    EXPECT_EQ (messageFields.getName (0).toString(), "role");
    EXPECT_EQ (messageFields.getName (1).toString(), "content");
    EXPECT_EQ (message["role"].toString(), "user");
    // Traced from the description: the code-7 character, the tab and the newline are removed
    // without a space, so "with\ta\nslow" becomes "withaslow". The inner quotes stay as they were,
    // and the whole description is quoted once more. The real newline before "Return" belongs to
    // the template and reaches the body escaped.
    EXPECT_EQ (message["content"].toString(),
               "Design a preset for this request, choosing every relevant parameter intentionally (including the "
               "advanced ones where they help): \"warm \"pad\" withaslow attack\"\nReturn ONLY the JSON parameter "
               "object.");
}

// The prompt names exactly the parameters a reply may set (the drawbars as one range).
TEST (AISystemPromptTest, NamesTheParametersThatAReplyMaySet)
{
    const auto prompt = AIMessagesRequest::systemPrompt();
    // The prompt is long and has a fixed start, a fixed parameter header and a fixed closing line.
    EXPECT_GT (prompt.getNumBytesAsUTF8(), 6000u);
    EXPECT_TRUE (prompt.startsWith ("You are an expert sound designer"));
    EXPECT_TRUE (prompt.contains ("\nPARAMETERS AND RANGES:\n- MODE: 0 (always 0 for synth)\n"));
    EXPECT_TRUE (prompt.trimEnd().endsWith ("Output JSON only. No markdown, no explanation, no code fences."));

    const auto& ids = AIPresetGenerator::replyParameterIds();
    // The reply may set 75 parameter ids.
    EXPECT_EQ (ids.size(), 75);
    juce::String identifiersOnly;
    // Keeps only uppercase letters, digits and underscores and turns every other character into a
    // space, so the tokens are candidate identifiers. For example, "- MODE: 0" yields the tokens
    // "MODE" and "0".
    for (auto p = prompt.getCharPointer(); ! p.isEmpty(); ++p)
        identifiersOnly << (juce::CharacterFunctions::isUpperCase (*p) || juce::CharacterFunctions::isDigit (*p) || *p == '_'
                                ? juce::String::charToString (*p)
                                : juce::String (" "));
    juce::StringArray words;
    words.addTokens (identifiersOnly, " ", {});

    for (const auto& id : ids)
    {
        // The drawbars are written as one range, so only its two ends must appear by name.
        if (! id.startsWith ("DRAWBAR_") || id == "DRAWBAR_1" || id == "DRAWBAR_9")
        {
            EXPECT_TRUE (words.contains (id)) << id;
        }
    }
    // The other direction: any token with an underscore must be an id a reply may set, so the
    // prompt offers nothing the generator would drop.
    for (const auto& word : words)
    {
        if (word.contains ("_"))
        {
            EXPECT_TRUE (ids.contains (word)) << word;
        }
    }
}

TEST_F (AIPresetGeneratorTest, EveryOutcome)
{
    // Gives a base URL on which connections are refused, for the "nothing listening" case.
    RefusingPort refusingPort;
    // An object in a code fence inside prose, to show that the object is found within the text.
    const auto prose = juce::String ("Here is your patch:\n```json\n{\"FILTER_CUTOFF\": 500, \"DETUNE\": 0.25}\n```\n"
                                     "It should sound warm.");
    // Inserts a padding field right after the opening brace of 2 << 20 = 2,097,152 bytes of 'x'.
    // The body then exceeds the 1 MB cap while still being valid JSON, so only the cap can reject
    // it.
    const std::string cappedButOtherwiseValid = messagesServiceReply ("{\"FILTER_CUTOFF\": 500}").insert (1, "\"padding\":\"" + std::string (2 << 20, 'x') + "\",");

    struct Case
    {
        const char* what;
        LocalHttpServer::Reply reply;
        bool success;
        juce::String message;
        std::map<juce::String, float> expected = {}; // values after a success; absent ones are at their defaults
        bool withKey = true;
        juce::String endpoint = {}; // instead of the test's server
        // Default-built limits unless a case scales them down.
        AIHttpTimeouts timeouts {};
        // How many requests reach the test server; 0 where the request is refused before any is
        // sent.
        size_t requestsSeen = 1;
    };
    // Positional initialization, so each case's values follow the field order of Case. In the
    // stall case the service waits 3000 ms against a whole-request limit of 1000 ms. Its message
    // still names five minutes, because the message does not change with the limit passed in.
    const Case cases[] = {
        { "no key", { 200, messagesServiceReply ("{}") }, false, "NO_KEY", {}, false, {}, {}, 0 },
        { "nothing listening", {}, false, "Connection failed - check your internet", {}, true, refusingPort.baseUrl(), {}, 0 },
        { "plain http off loopback", {}, false, "AI endpoint refused: use https, or http on a loopback address", {}, true,
          "http://gateway.example.com", {}, 0 },
        { "401", { 401, "{\"type\":\"error\"}" }, false, "Invalid API key" },
        { "500", { 500, "{\"type\":\"error\"}" }, false, "API error (HTTP 500)" },
        { "empty content", { 200, "{\"content\":[]}" }, false, "Unexpected API response format" },
        { "content not an array", { 200, "{\"content\":{\"text\":\"{}\"}}" }, false, "Unexpected API response format" },
        { "first element without text", { 200, "{\"content\":[{\"type\":\"text\"}]}" }, false,
          "Could not parse AI response" },
        { "prose around a fenced object", { 200, messagesServiceReply (prose) }, true, "Preset generated!",
          { { "FILTER_CUTOFF", 500.0f }, { "DETUNE", 0.25f } } },
        // A stall after the request, longer than the connect time-out, is no failure; the whole
        // request has its own, much longer limit. (Stands in for a model that takes 40 s, with
        // both limits scaled down so the suite does not wait.)
        { "slow reply", { 200, messagesServiceReply ("{\"DETUNE\": 0.5}"), {}, 1500 }, true, "Preset generated!",
          { { "DETUNE", 0.5f } }, true, {}, { 300, 30000 } },
        { "stall beyond the whole-request limit", { 200, messagesServiceReply ("{\"DETUNE\": 0.5}"), {}, 3000 }, false,
          "No answer from the AI service within 5 minutes", {}, true, {}, { 300, 1000 } },
        { "redirect", { 301, "", { "Location: /v1/elsewhere" } }, false, "API error (HTTP 301)" },
        { "reply over 1 MB", { 200, cappedButOtherwiseValid }, false, "Unexpected API response format" },
        { "deeply nested reply", { 200, "{\"content\":[{\"text\":\"{}\"}],\"x\":" + nested (100000, "") + "}" },
          false, "Unexpected API response format" },
        { "deeply nested model text", { 200, messagesServiceReply ("{\"x\":" + nested (100000, "") + "}") }, false,
          "Could not parse AI response" },
        { "non-finite values", { 200, messagesServiceReply ("{\"FILTER_CUTOFF\": 1e999, \"GAIN\": -1e999, "
                                                    "\"FILTER_RESONANCE\": \"nan\", \"DRIVE\": \"inf\", \"DETUNE\": 0.25}") },
          true, "Preset generated!", { { "DETUNE", 0.25f } } },
        { "a choice by name, passed over", { 200, messagesServiceReply ("{\"LFO2_DEST\": \"Pitch\", \"FILTER_TYPE\": \"3\"}") }, true,
          "Preset generated!", { { "FILTER_TYPE", 3.0f } } },
        { "null values", { 200, messagesServiceReply ("{\"FILTER_CUTOFF\": null, \"DETUNE\": 0.25}") }, true,
          "Preset generated!", { { "DETUNE", 0.25f } } },
        // A reply without one usable value changes nothing; MODE alone is none, as a reply is a synth patch.
        { "an empty object", { 200, messagesServiceReply ("{}") }, false, "The reply held no preset parameters" },
        { "keys that are no parameters", { 200, messagesServiceReply ("Sure! {\"cutoff\": 500, \"wave\": \"saw\"}") }, false,
          "The reply held no preset parameters" },
        { "values of the wrong type",
          { 200, messagesServiceReply ("{\"FILTER_CUTOFF\": [1, 2], \"GAIN\": {\"x\": 1}, \"DRIVE\": \"loud\", \"DETUNE\": null}") },
          false, "The reply held no preset parameters" },
        { "a mode alone", { 200, messagesServiceReply ("{\"MODE\": \"2\"}") }, false, "The reply held no preset parameters" },
        { "a mode and wrong types beside one usable value",
          { 200, messagesServiceReply ("{\"MODE\": \"2\", \"FILTER_CUTOFF\": [1, 2], \"GAIN\": {\"x\": 1}, \"DETUNE\": 0.25}") },
          true, "Preset generated!", { { "DETUNE", 0.25f } } },
    };

    // Every parameter named by any case, plus MODE, whose value on success shows whether the
    // reply's MODE was passed over.
    const juce::StringArray watched { "FILTER_CUTOFF", "GAIN", "FILTER_RESONANCE", "DRIVE", "DETUNE", "LFO2_DEST",
                                      "FILTER_TYPE", "MODE" };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        server.setReply (c.reply);
        const auto requestsBefore = server.requests().size();
        // A per-case endpoint override; it is destroyed at the end of the iteration, which
        // restores the fixture's server.
        std::optional<ScopedEnvironment> elsewhere;
        if (c.endpoint.isNotEmpty())
            elsewhere.emplace ("AMBREL_AI_ENDPOINT", c.endpoint.toRawUTF8());
        if (! c.withKey)
        {
            ASSERT_TRUE (ApiKeyFile::getApiKeyFile().deleteFile());
        }

        // A failure leaves the patch as it was; a success starts from the defaults.
        for (const auto& id : watched)
            testing_support::setRawParameter (processor.parameters, id, id == "MODE" ? 2.0f : 0.7f * 1000.0f);
        // The values are read back rather than assumed to be 700 or 2, because each parameter's
        // range may clamp what was set.
        std::map<juce::String, float> before;
        for (const auto& id : watched)
            before[id] = rawValue (processor.parameters, id);

        // Built anew for each case so the case's time limits apply.
        AIPresetGenerator generator (processor.parameters, c.timeouts);
        const auto result = generateAndWait (generator, "a warm pad");
        EXPECT_EQ (result.calls, 1);
        EXPECT_EQ (result.success, c.success);
        EXPECT_EQ (result.message, c.message);
        // Counted as a difference, because the server keeps requests from earlier cases.
        EXPECT_EQ (server.requests().size() - requestsBefore, c.requestsSeen);

        for (const auto& id : watched)
        {
            // On failure every watched value must be unchanged. On success each value is the
            // case's expected one or else its default; for example, MODE, set to 2 beforehand,
            // must be back at its default.
            const auto expected = ! c.success ? before[id]
                                  : c.expected.count (id) > 0 ? c.expected.at (id) : defaultValue (processor.parameters, id);
            EXPECT_NEAR (rawValue (processor.parameters, id), expected, 1.0e-4f) << id;
        }
        // Saving again also covers the cases that never deleted the key.
        ASSERT_TRUE (ApiKeyFile::saveApiKey (testKey));
    }
}

TEST_F (AIPresetGeneratorTest, ApplyingStartsEveryParameterFromItsDefault)
{
    auto& tree = processor.parameters;
    // Moves every parameter off its default: a normalized default below 0.5 goes to 1, any other
    // goes to 0. This proves that applying resets all parameters, not just the ones the reply
    // names.
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue() < 0.5f ? 1.0f : 0.0f);

    AIPresetGenerator generator (tree);
    // Applied directly, with no service or thread involved.
    const auto outcome = generator.applyAIPreset (juce::JSON::parse ("{\"FILTER_CUTOFF\": 500}"));

    EXPECT_TRUE (outcome.success);
    EXPECT_EQ (outcome.message, "Preset generated!");
    EXPECT_NEAR (rawValue (tree, "FILTER_CUTOFF"), 500.0f, 0.5f);
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ASSERT_NE (ranged, nullptr);
        if (ranged->getParameterID() != "FILTER_CUTOFF")
        {
            // Compared as normalized values, since these are what the default is given in.
            EXPECT_FLOAT_EQ (ranged->getValue(), ranged->getDefaultValue()) << ranged->getParameterID();
        }
    }
}

TEST_F (AIPresetGeneratorTest, OneValueGoesThroughTheParametersRange)
{
    struct Case
    {
        const char* id;
        float start;
        const char* json; // the property's value as the reply writes it
        float expected;
    };
    // Worked cases: 99999 and -3 clamp to the cutoff range's ends, 20000 and 20. The strings "880
    // Hz" and " .5e3" are read by their leading number, 880 and 500. Infinite, "nan", null and
    // unreadable values leave the start value. For OSC_WAVEFORM, 4.4 lands on 4 and a name such as
    // "Saw" is passed over. A unison count of 99 clamps to 6. Any numeric MODE ends at 0, while
    // "Drum" leaves it at 1.
    const Case cases[] = {
        { "FILTER_CUTOFF", 500.0f, "99999", 20000.0f },
        { "FILTER_CUTOFF", 500.0f, "-3", 20.0f },
        { "FILTER_CUTOFF", 500.0f, "1e300", 20000.0f },
        { "FILTER_CUTOFF", 500.0f, "\"880 Hz\"", 880.0f },
        { "FILTER_CUTOFF", 500.0f, "1e999", 500.0f },
        { "FILTER_CUTOFF", 500.0f, "\"nan\"", 500.0f },
        { "FILTER_CUTOFF", 500.0f, "\"8e1234567890\"", 500.0f }, // beyond what the number reader holds
        { "FILTER_CUTOFF", 500.0f, "null", 500.0f },
        { "FILTER_CUTOFF", 1000.0f, "\" .5e3\"", 500.0f },
        { "FILTER_CUTOFF", 500.0f, "\"-\"", 500.0f },
        { "OSC_WAVEFORM", 2.0f, "\"Saw\"", 2.0f },
        { "OSC_WAVEFORM", 2.0f, "4.4", 4.0f },
        { "OSC_WAVEFORM", 2.0f, "[1]", 2.0f },
        { "GAIN", 0.4f, "{\"x\": 1}", 0.4f },
        { "GAIN", 0.4f, "\"\"", 0.4f },
        { "TREMOLO_ON", 0.0f, "true", 1.0f },
        { "UNISON_VOICES", 0.0f, "99", 6.0f },
        { "UNISON_VOICES", 0.0f, "\"+3 voices\"", 3.0f },
        { "MODE", 1.0f, "\"2\"", 0.0f },
        { "MODE", 1.0f, "0", 0.0f },
        { "MODE", 1.0f, "\"Drum\"", 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + c.json);
        testing_support::setRawParameter (processor.parameters, c.id, c.start);
        // The object also holds an id that is no parameter, to show that such a key is passed over
        // without harm.
        const auto reply = juce::JSON::parse (juce::String ("{\"") + c.id + "\": " + c.json + ", \"NOT_A_PARAMETER\": 1}");
        ASSERT_TRUE (reply.isObject());
        AIPresetGenerator::setParameterFromJson (processor.parameters, reply, c.id);
        // Setting an unknown id must neither fail nor change any parameter.
        AIPresetGenerator::setParameterFromJson (processor.parameters, reply, "NOT_A_PARAMETER");
        // A tolerance of 0.5 covers the rounding of ranges with steps.
        EXPECT_NEAR (rawValue (processor.parameters, c.id), c.expected, 0.5f);
    }
}

TEST_F (AIPresetGeneratorTest, ARequestWhileOneRunsIsDroppedAndAStoppedRequestReportsNothing)
{
    // A reply the server never sends, so the first request stays open.
    server.setReply ({ 200, "", {}, 0, true });
    auto first = std::make_shared<Result>();
    auto second = std::make_shared<Result>();
    {
        AIPresetGenerator generator (processor.parameters);
        generator.generate ("first", recordInto (first));
        // Once the server has the request, the first request is surely in flight when the second
        // arrives.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return server.requests().size() == 1; }));

        generator.generate ("second", recordInto (second));
        // The generator keeps no copy of the dropped callback, so only the test still owns second.
        EXPECT_EQ (second.use_count(), 1); // dropped: the generator keeps no copy of its callback
    }
    // The generator left scope while waiting, so nothing may be posted; pumping proves that no
    // late report turns up.
    pumpPendingMessages();
    EXPECT_FALSE (first->called);
    EXPECT_FALSE (second->called);
    EXPECT_EQ (server.requests().size(), 1u);
}

// The processor goes while its request waits on a service that never answers: the request ends at
// once and nothing is reported.
TEST_F (AIPresetGeneratorTest, DestroyingTheProcessorEndsAWaitingRequestAtOnce)
{
    // As above, the service never answers.
    server.setReply ({ 200, "", {}, 0, true });
    auto result = std::make_shared<Result>();
    auto instrument = std::make_unique<AmbrelProcessor>();
    instrument->aiGenerator.generate ("a bell", recordInto (result));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return server.requests().size() == 1; }));

    const auto start = juce::Time::getMillisecondCounterHiRes();
    instrument.reset();
    // Destruction must cut the open request short instead of waiting for a network limit.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0);

    pumpPendingMessages();
    EXPECT_FALSE (result->called);
}

// A success posted just before the processor goes finds it gone and touches nothing.
TEST_F (AIPresetGeneratorTest, AReplyThatArrivesAfterTheGeneratorWentDoesNothing)
{
    server.setReply ({ 200, messagesServiceReply ("{\"DETUNE\": 0.5}") });
    auto result = std::make_shared<Result>();
    {
        AIPresetGenerator generator (processor.parameters);
        generator.generate ("a pad", recordInto (result));
        // The outcome is posted but the generator is destroyed before any message is pumped.
        ASSERT_TRUE (generator.waitForThreadToExit (60000)); // the outcome is posted, not yet run
    }
    pumpPendingMessages();
    EXPECT_FALSE (result->called);
    // The reply's 0.5 never reaches the tree.
    EXPECT_FLOAT_EQ (rawValue (processor.parameters, "DETUNE"), 0.0f);
}

// The instrument with a drum kit loaded asks the service for a patch: a reply with nothing usable
// leaves the kit, its name and every parameter as they were; a reply with something usable among
// the unusable gives a synth patch that sounds.
TEST_F (AIPresetGeneratorTest, RepliesWithoutUsableValuesLeaveTheLoadedKitAndTheOthersGiveASoundingSynthPatch)
{
    testing_support::markFactorySetInstalled (dataHome.get());
    AmbrelProcessor instrument;
    int mapped = 0, skipped = 0;
    // Loads a drum kit, so the instrument starts away from synth mode with a named kit; mapped
    // must be above zero for the test to mean anything.
    instrument.loadDrumKit ("/usr/share/hydrogen/data/drumkits/GMRockKit", mapped, skipped);
    ASSERT_GT (mapped, 0);
    instrument.presetManager.currentPresetName = "Kit - Rock";
    instrument.prepareToPlay (44100.0, 512);
    juce::MemoryBlock kit;
    // The full state, used to demand that unusable replies leave it byte for byte unchanged.
    instrument.getStateInformation (kit);
    const auto stateNow = [&instrument]
    {
        juce::MemoryBlock state;
        instrument.getStateInformation (state);
        return state;
    };

    const struct
    {
        const char* reply;
        bool applies;
    } cases[] {
        { "{}", false },
        { "{\"cutoff\": 500, \"wave\": \"saw\"}", false },
        { "{\"FILTER_CUTOFF\": [1, 2], \"GAIN\": {\"x\": 1}, \"OSC_WAVEFORM\": \"Saw\"}", false },
        { "{\"MODE\": \"2\"}", false },
        { "{\"MODE\": \"2\", \"FILTER_CUTOFF\": [1, 2], \"GAIN\": {\"x\": 1}, \"REVERB_MIX\": 0.2}", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.reply);
        server.setReply ({ 200, messagesServiceReply (c.reply) });
        const auto result = generateAndWait (instrument.aiGenerator, "a bright lead");
        EXPECT_EQ (result.success, c.applies);
        EXPECT_EQ (result.message, c.applies ? "Preset generated!" : "The reply held no preset parameters");
        if (! c.applies)
        {
            // Nothing of the kit, its name or the parameters changed.
            EXPECT_EQ (stateNow(), kit);
            continue;
        }

        // A usable reply always yields a synth patch, whatever MODE it named.
        EXPECT_EQ (rawValue (instrument.parameters, "MODE"), (float) EngineMode::Synth);
        EXPECT_EQ (instrument.presetManager.currentPresetName, "Kit - Rock");
        EXPECT_GT (heldChordPeak (instrument), 0.05f);
        // Restores the kit, so the next case starts from it again.
        instrument.setStateInformation (kit.getData(), (int) kit.getSize());
    }
}


// Values with units are read by their leading number and slipped units are clamped to a range's end:
// such a reply makes a patch nobody hears. The sound goes back as it was (an earlier reply's patch
// included) and the reply fails; a patch that sounds is applied and becomes an unsaved AI patch under
// the name the current preset keeps.
TEST_F (AIPresetGeneratorTest, ASilentPatchGivesTheSoundBackAndAnAudibleOneIsAnUnsavedAIPatch)
{
    testing_support::markFactorySetInstalled (dataHome.get());
    AmbrelProcessor instrument;
    instrument.prepareToPlay (44100.0, 512);
    // A distinct cutoff, so a rollback to this exact value can be seen.
    testing_support::setRawParameter (instrument.parameters, "FILTER_CUTOFF", 5901.0f);
    instrument.presetManager.currentPresetName = "Lead - Hot Lead";

    const struct
    {
        const char* what;
        const char* reply;
        bool audible;
    } cases[] {
        { "units", R"({"OSC_WAVEFORM": 1, "FILTER_CUTOFF": "2kHz", "ATTACK": "500ms", "SUSTAIN": "50%", "RELEASE": "1.2s"})", false },
        { "the plain reply", R"({"OSC_WAVEFORM": 1, "FILTER_CUTOFF": 2000, "ATTACK": 0.5, "SUSTAIN": 0.5, "RELEASE": 1.2})", true },
        { "slipped units", R"({"OSC_WAVEFORM": 1, "FILTER_CUTOFF": 2.5, "ATTACK": 500, "SUSTAIN": 70})", false },
        { "no gain", R"({"OSC_WAVEFORM": 1, "FILTER_CUTOFF": 2000, "GAIN": 0})", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Every parameter's plain value, to compare after a silent reply.
        const auto soundBefore = rawValuesOf (instrument);
        const auto markBefore = instrument.presetManager.currentPresetName.isUnsaved();
        // Cases run in order on the same instrument. A silent reply after the plain one must give
        // back that earlier reply's patch, not the starting sound.
        server.setReply ({ 200, messagesServiceReply (c.reply) });

        const auto result = generateAndWait (instrument.aiGenerator, "a lead");
        EXPECT_EQ (result.success, c.audible);
        EXPECT_EQ (result.message, c.audible ? "Preset generated!" : "The reply made a silent patch");
        EXPECT_EQ (instrument.presetManager.currentPresetName, "Lead - Hot Lead");
        if (! c.audible)
        {
            const auto soundAfter = rawValuesOf (instrument);
            ASSERT_EQ (soundAfter.size(), soundBefore.size());
            for (size_t i = 0; i < soundAfter.size(); ++i)
                EXPECT_NEAR (soundAfter[i], soundBefore[i], 1.0e-4f * juce::jmax (1.0f, std::abs (soundBefore[i])))
                    << instrument.getParameters()[(int) i]->getName (64);
            // A failed reply leaves the unsaved mark as it was.
            EXPECT_EQ (instrument.presetManager.currentPresetName.isUnsaved(), markBefore);
            continue;
        }
        EXPECT_NEAR (rawValue (instrument.parameters, "FILTER_CUTOFF"), 2000.0f, 1.0f);
        // The name stays, but it is marked unsaved.
        EXPECT_TRUE (instrument.presetManager.currentPresetName.isUnsaved());
        EXPECT_GT (heldChordPeak (instrument), 0.05f);
    }
    // Loading a preset or saving ends the AI patch.
    ASSERT_TRUE (instrument.presetManager.savePreset ("Lead - Mine"));
    EXPECT_FALSE (instrument.presetManager.currentPresetName.isUnsaved());
}

// The silence threshold lies far below every preset of the factory set, measured as a reply's patch is.
TEST (AISilentPatchTest, EveryFactoryPresetSoundsFarAboveTheSilenceThreshold)
{
    testing_support::FreshDataHome home (testing_support::FreshDataHome::FactorySet::missing);
    AmbrelProcessor instrument;
    float quietest = 0.0f;
    juce::String quietestName;
    int measured = 0;
    for (const auto& name : instrument.presetManager.getPresetNames())
    {
        // Only synth presets count, since a reply's patch is always a synth patch.
        if (instrument.presetManager.getPresetMode (name) != (int) EngineMode::Synth)
            continue;
        instrument.presetManager.loadPreset (name);
        const auto peak = instrument.measurePresetPeakDecibels();
        // The first preset measured sets the quietest; after that, only a lower peak replaces it.
        if (measured++ == 0 || peak < quietest)
            std::tie (quietest, quietestName) = std::make_pair (peak, name);
    }
    EXPECT_GE (measured, 100);
    // The quietest preset must lie more than 30 dB above the threshold a reply's patch is judged
    // by.
    EXPECT_GT (quietest, AIPresetGenerator::silentPeakDecibels + 30.0f) << quietestName;
}
