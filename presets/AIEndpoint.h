#pragma once

#include <juce_core/juce_core.h>

// Where the AI request goes: the provider's public host, or the base URL in AMBREL_AI_ENDPOINT
// (a gateway, or a local server in tests). The key travels in the request's headers, so plain
// http is accepted only for a loopback address, where it never leaves the machine.
class AIEndpoint
{
public:
    static constexpr const char* environmentVariable = "AMBREL_AI_ENDPOINT";
    static constexpr const char* defaultBaseUrl = "https://api.anthropic.com";
    static constexpr const char* messagesPath = "/v1/messages";

    // The messages URL for the base URL in the environment, or for the default host when the
    // variable is unset or empty.
    static AIEndpoint fromEnvironment();

    // The messages URL for a base URL: https anywhere, http only on 127.0.0.0/8 or ::1; user
    // names, passwords, queries and fragments are refused.
    static AIEndpoint fromBaseUrl (const juce::String& baseUrl);

    bool isValid() const noexcept { return url.isNotEmpty(); }
    const juce::String& getUrl() const noexcept { return url; }
    bool isPlainHttp() const noexcept { return plainHttp; }

private:
    juce::String url;
    bool plainHttp = false;
};
