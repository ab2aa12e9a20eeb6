#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <thread>

// An https server on 127.0.0.1 that answers every request with a redirect to one address, under a
// certificate of its own for 127.0.0.1. The certificate is written to a file that the client is told to
// trust (curl reads CURL_CA_BUNDLE), so the redirect, not the certificate, decides what happens.
class LocalTlsRedirect
{
public:
    LocalTlsRedirect (const juce::File& certificateFile, const juce::String& location);
    ~LocalTlsRedirect();

    LocalTlsRedirect (const LocalTlsRedirect&) = delete;
    LocalTlsRedirect& operator= (const LocalTlsRedirect&) = delete;

    juce::String baseUrl() const;
    int requestCount() const noexcept { return requests.load(); }

private:
    void serve();
    void answer (int connection);

    struct Tls;
    std::unique_ptr<Tls> tls;
    std::string location;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping { false };
    std::atomic<int> requests { 0 };
    std::thread thread;
};
