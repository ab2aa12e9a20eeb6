#pragma once

#include <juce_core/juce_core.h>

#include "presets/AIEndpoint.h"

#include <functional>
#include <string>

struct AIHttpTimeouts
{
    int connectMs = 30000;
    // A model reply of 1500 tokens may take minutes; nothing else bounds a stalled transfer.
    int wholeRequestMs = 300000;
};

// One HTTPS POST through libcurl: TLS verified, no redirects followed (the key is in the
// headers), a cap on the reply's size, and a stop request that ends the transfer within one
// poll interval, so a thread that owns a request can always be joined at once.
class AIHttpClient
{
public:
    using Timeouts = AIHttpTimeouts;

    struct Reply
    {
        bool connected = false; // a whole reply arrived (or one cut off at the cap)
        int status = 0;
        std::string body;        // at most maximumReplyBytes
        bool truncated = false;  // the reply was longer than the cap and was cut off there
        bool timedOut = false;   // the request went out, and no whole reply came within wholeRequestMs
    };

    static constexpr size_t maximumReplyBytes = 1 << 20;
    static constexpr int pollIntervalMs = 20;

    explicit AIHttpClient (Timeouts timeouts = {});

    // Blocks until the reply is read, the transfer fails, or shouldStop returns true (then the
    // reply counts as not connected).
    Reply post (const AIEndpoint& endpoint, const juce::StringArray& headers, const juce::String& body,
                const std::function<bool()>& shouldStop) const;

private:
    Timeouts timeouts;
};
