#pragma once

#include <juce_core/juce_core.h>

// The request to the provider's Messages API: three headers, and a one-line JSON body with the
// model, the token limit, the built-in system prompt and the user's description.
class AIMessagesRequest
{
public:
    static constexpr const char* model = "claude-opus-4-8";
    static constexpr int maxTokens = 1500;
    static constexpr const char* apiVersion = "2023-06-01";

    // The built-in system prompt (a compiled-in UTF-8 text).
    static juce::String systemPrompt();

    // The description with every control character removed (JUCE writes BEL as "\a", which is
    // not JSON), wrapped in the instruction to the model.
    static juce::String userText (const juce::String& description);

    static juce::String body (const juce::String& description);

    // "Content-Type", "x-api-key" and "anthropic-version", one header per line without line ends.
    static juce::StringArray headers (const juce::String& apiKey);
};
