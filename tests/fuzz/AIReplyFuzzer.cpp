// The language-model service's reply, as the AI thread receives it: any status, any body; what it
// parses to is applied to an instrument, as the message thread applies it.
#include "FuzzProcessor.h"
#include "FuzzSeeds.h"

#include "presets/AIPresetGenerator.h"
#include "presets/AIReplyParser.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzing::writeSeedsWhenAsked ([] (const juce::File& corpus)
    {
        fuzzing::writeSeed (corpus, "reply.json",
            R"({"content":[{"type":"text","text":"{\"MODE\":0,\"CUTOFF\":0.5,\"OSC1_WAVE\":1}"}]})");
        fuzzing::writeSeed (corpus, "embedded.json",
            R"({"content":[{"type":"text","text":"Here you go: {\"ATTACK\": 0.2, \"nested\": {\"a\": [1, 2]}} enjoy"}]})");
        fuzzing::writeSeed (corpus, "error.json", R"({"type":"error","error":{"type":"authentication_error"}})");
        fuzzing::writeSeed (corpus, "typed.json",
            R"({"content":[{"type":"text","text":"{\"GAIN\":\" +.5dB\",\"FILTER_CUTOFF\":[1,2],\"MODE\":\"2\",\"ARP_ON\":true}"}]})");
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    AIHttpClient::Reply reply;
    reply.connected = true;
    reply.status = 200;
    reply.body.assign (reinterpret_cast<const char*> (data), size);
    const auto outcome = AIReplyParser::parse (reply);
    if (outcome.succeeded())
        AIPresetGenerator::applyReplyValues (fuzzing::sharedProcessor().parameters, outcome.parameters);
    return 0;
}
