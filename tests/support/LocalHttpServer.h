#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <map>
#include <mutex>

// A plain HTTP/1.0 server on 127.0.0.1 for tests: one thread, one request at a time, answers from a
// table of paths. A route can stall (send nothing for a while) to play a server that hangs.
class LocalHttpServer : private juce::Thread
{
public:
    struct Response
    {
        int status = 200;
        juce::MemoryBlock body;
        int stallMs = 0;
        juce::StringPairArray headers;
    };

    LocalHttpServer();
    ~LocalHttpServer() override;

    void setRoute (const juce::String& path, Response response);
    juce::String urlFor (const juce::String& path) const;
    int getPort() const noexcept { return port; }

    // The last request's head (request line and headers) and body, as received.
    juce::String lastRequestHead() const;
    juce::String lastRequestBody() const;
    int requestCount() const noexcept { return requests.load(); }

private:
    void run() override;
    void answer (juce::StreamingSocket& client);

    juce::StreamingSocket listener;
    int port = 0;
    mutable std::mutex mutex;
    std::map<juce::String, Response> routes;
    juce::String head, body;
    std::atomic<int> requests { 0 };
};
