#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// An HTTP server on 127.0.0.1 that plays a remote service for one test: it listens on a port of
// its own (chosen by the system), takes one connection at a time, records every request and
// answers with the reply it was given. Stalls end as soon as the server is destroyed.
class LocalHttpServer
{
public:
    struct Reply
    {
        int status = 200;
        std::string body;
        std::vector<std::string> extraHeaders = {}; // whole lines without the line end
        int stallMs = 0;                       // wait after the request before answering
        bool neverAnswer = false;              // keep the connection open without a word
        bool heldUntilReleased = false;        // answer only once release() is called
        bool endless = false;                  // no length; the body again and again until the client hangs up
        bool closeDelimited = false;           // no length; the body once, then the connection closes
        int bytesPerSecond = 0;                // the body sent at this steady rate (0: at once)
        int silentAfterBytes = -1;             // after this much of the body, nothing more until the client hangs up
    };

    struct Request
    {
        std::string method, target;
        std::vector<std::pair<std::string, std::string>> headers; // as received, names lower-cased
        std::string body;

        int countHeader (const std::string& lowerCaseName) const;
        std::string header (const std::string& lowerCaseName) const;
    };

    LocalHttpServer();
    ~LocalHttpServer();

    LocalHttpServer (const LocalHttpServer&) = delete;
    LocalHttpServer& operator= (const LocalHttpServer&) = delete;

    // Replies given from now on; a held one waits for the next release().
    void setReply (Reply reply);
    // Lets held replies go out.
    void release();
    std::vector<Request> requests() const;
    juce::String baseUrl() const;

private:
    void serve();
    void handle (int connection);
    bool readRequest (int connection, Request& request);
    // Sends the body as the reply asks: at once, at a rate, or up to a point and then nothing.
    void sendBody (int connection, const Reply& answer);
    void waitForHangUp (int connection);
    // True once the descriptor is readable; false when the time (-1: none) runs out or the server
    // stops first. A descriptor of -1 is never readable, which makes this a pause that ends early
    // when the server stops.
    bool waitWhileRunning (int descriptor, int timeoutMs);

    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping { false };
    std::atomic<bool> released { false };
    mutable std::mutex mutex;
    Reply reply;
    std::vector<Request> received;
    std::thread thread;
};

// A port on 127.0.0.1 that is held but not listened on: connecting to it is refused at once, and
// no other process can start listening there while the object lives.
class RefusingPort
{
public:
    RefusingPort();
    ~RefusingPort();

    RefusingPort (const RefusingPort&) = delete;
    RefusingPort& operator= (const RefusingPort&) = delete;

    juce::String baseUrl() const;

private:
    int socketHandle = -1;
    int port = 0;
};
