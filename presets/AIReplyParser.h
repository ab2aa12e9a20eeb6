#pragma once

#include <juce_core/juce_core.h>

#include "presets/AIHttpClient.h"

// Turns the service's reply into the model's parameter object, or into the outcome text the user
// sees. The reply is untrusted: JSON nested deeper than a small limit is refused before the
// framework's recursive parser sees it.
class AIReplyParser
{
public:
    static constexpr const char* connectionFailed = "Connection failed - check your internet";
    static constexpr const char* noAnswer = "No answer from the AI service within 5 minutes";
    static constexpr const char* invalidApiKey = "Invalid API key";
    static constexpr const char* unexpectedFormat = "Unexpected API response format";
    static constexpr const char* couldNotParse = "Could not parse AI response";
    static constexpr int maximumNesting = 64;

    struct Outcome
    {
        juce::var parameters;  // the model's object, when error is empty
        juce::String error;

        bool succeeded() const noexcept { return error.isEmpty(); }
    };

    // The parameters are those of the first text block of the reply's content that holds an object.
    static Outcome parse (const AIHttpClient::Reply& reply);

    // The text parsed as JSON, or void when it is not JSON, nests deeper than maximumNesting or holds
    // a number whose whole part or exponent has more digits than the framework's parser can hold.
    static juce::var parseBounded (const juce::String& text);

    // The model's answer as an object: the whole text, else the text from its first "{" to its last "}".
    static juce::var findParameterObject (const juce::String& answer);
};
