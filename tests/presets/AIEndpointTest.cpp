#include "presets/AIEndpoint.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

TEST (AIEndpointTest, TakesHttpsAnywhereAndPlainHttpOnlyOnLoopback)
{
    struct Case
    {
        const char* baseUrl;
        const char* messagesUrl; // empty when refused
        bool plainHttp;
    };
    const Case cases[] = {
        { "https://gateway.example.com", "https://gateway.example.com/v1/messages", false },
        { "https://gateway.example.com/team/", "https://gateway.example.com/team/v1/messages", false },
        { "HTTPS://gateway.example.com:8443", "https://gateway.example.com:8443/v1/messages", false },
        { "http://127.0.0.1:8080", "http://127.0.0.1:8080/v1/messages", true },
        { "http://127.5.6.7", "http://127.5.6.7/v1/messages", true },
        { "http://[::1]:9000/", "http://[::1]:9000/v1/messages", true },
        { "http://gateway.example.com", "", false },
        { "http://localhost:8080", "", false },
        { "http://10.0.0.1", "", false },
        { "http://127.0.0.1.example.com", "", false },
        { "ftp://127.0.0.1", "", false },
        { "file:///etc/passwd", "", false },
        { "https://user:secret@gateway.example.com", "", false },
        { "https://gateway.example.com/?a=b", "", false },
        { "https://gateway.example.com/#part", "", false },
        { "gateway.example.com", "", false },
        { "not a url", "", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.baseUrl);
        const auto endpoint = AIEndpoint::fromBaseUrl (c.baseUrl);
        EXPECT_EQ (endpoint.getUrl(), juce::String (c.messagesUrl));
        EXPECT_EQ (endpoint.isValid(), juce::String (c.messagesUrl).isNotEmpty());
        EXPECT_EQ (endpoint.isPlainHttp(), c.plainHttp);
    }
}

TEST (AIEndpointTest, TheEnvironmentReplacesTheProvidersHost)
{
    {
        testing_support::ScopedEnvironment unset ("AMBREL_AI_ENDPOINT", nullptr);
        EXPECT_EQ (AIEndpoint::fromEnvironment().getUrl(), "https://api.anthropic.com/v1/messages");
    }
    {
        testing_support::ScopedEnvironment empty ("AMBREL_AI_ENDPOINT", "");
        EXPECT_EQ (AIEndpoint::fromEnvironment().getUrl(), "https://api.anthropic.com/v1/messages");
    }
    {
        testing_support::ScopedEnvironment local ("AMBREL_AI_ENDPOINT", "http://127.0.0.1:4242");
        EXPECT_EQ (AIEndpoint::fromEnvironment().getUrl(), "http://127.0.0.1:4242/v1/messages");
    }
}
