#include "support/LocalHttpServer.h"

#include <csignal>

namespace
{
    constexpr int waitSliceMs = 50;

    juce::String reasonFor (int status)
    {
        switch (status)
        {
            case 200: return "OK";
            case 301: return "Moved Permanently";
            case 401: return "Unauthorized";
            case 404: return "Not Found";
            default:  return "Status";
        }
    }

    bool readUntilHeadEnds (juce::StreamingSocket& client, juce::MemoryBlock& received)
    {
        char chunk[4096];
        while (received.toString().indexOf ("\r\n\r\n") < 0)
        {
            if (client.waitUntilReady (true, 5000) != 1)
                return false;
            const auto n = client.read (chunk, sizeof (chunk), false);
            if (n <= 0)
                return false;
            received.append (chunk, (size_t) n);
        }
        return true;
    }
}

LocalHttpServer::LocalHttpServer() : juce::Thread ("Local HTTP server")
{
    // A client that hangs up early (a killed download) must not end the test process.
    std::signal (SIGPIPE, SIG_IGN);
    listener.createListener (0, "127.0.0.1");
    port = listener.getBoundPort();
    startThread();
}

LocalHttpServer::~LocalHttpServer()
{
    signalThreadShouldExit();
    listener.close();
    stopThread (5000);
}

void LocalHttpServer::setRoute (const juce::String& path, Response response)
{
    const std::lock_guard<std::mutex> lock (mutex);
    routes[path] = std::move (response);
}

juce::String LocalHttpServer::urlFor (const juce::String& path) const
{
    return "http://127.0.0.1:" + juce::String (port) + path;
}

juce::String LocalHttpServer::lastRequestHead() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return head;
}

juce::String LocalHttpServer::lastRequestBody() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return body;
}

void LocalHttpServer::run()
{
    while (! threadShouldExit())
    {
        std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());
        if (client == nullptr)
            continue;
        answer (*client);
        client->close();
    }
}

void LocalHttpServer::answer (juce::StreamingSocket& client)
{
    juce::MemoryBlock received;
    if (! readUntilHeadEnds (client, received))
        return;

    const auto text = received.toString();
    const auto headEnd = text.indexOf ("\r\n\r\n");
    const auto requestHead = text.substring (0, headEnd);
    const auto contentLength = requestHead.fromFirstOccurrenceOf ("Content-Length:", false, true)
                                   .upToFirstOccurrenceOf ("\r\n", false, false).trim().getIntValue();
    auto requestBody = juce::MemoryBlock (received.begin() + headEnd + 4, received.getSize() - (size_t) headEnd - 4);
    char chunk[4096];
    while ((int) requestBody.getSize() < contentLength && client.waitUntilReady (true, 5000) == 1)
    {
        const auto n = client.read (chunk, sizeof (chunk), false);
        if (n <= 0)
            break;
        requestBody.append (chunk, (size_t) n);
    }

    const auto path = requestHead.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);
    Response response;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        head = requestHead;
        body = requestBody.toString();
        const auto found = routes.find (path);
        response = found != routes.end() ? found->second : Response { 404, juce::MemoryBlock ("not found", 9), 0, {} };
    }
    ++requests;

    for (int waited = 0; waited < response.stallMs && ! threadShouldExit(); waited += waitSliceMs)
        juce::Thread::sleep (waitSliceMs);

    juce::String reply;
    reply << "HTTP/1.0 " << response.status << " " << reasonFor (response.status) << "\r\n"
          << "Content-Length: " << (int) response.body.getSize() << "\r\n";
    for (const auto& key : response.headers.getAllKeys())
        reply << key << ": " << response.headers[key] << "\r\n";
    reply << "Connection: close\r\n\r\n";
    client.write (reply.toRawUTF8(), (int) reply.getNumBytesAsUTF8());
    if (response.body.getSize() > 0)
        client.write (response.body.getData(), (int) response.body.getSize());
}
