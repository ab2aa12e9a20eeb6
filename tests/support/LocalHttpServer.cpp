/*
 * A background thread, started in the constructor, accepts one connection at a time. For each one
 * it reads a single request, records it together with a copy of the current reply under the mutex,
 * answers as that reply says, and closes the connection. Every wait runs through waitWhileRunning,
 * which checks stopping between polls of at most pollStepMs. Because of that, the destructor's
 * stopping flag ends accepts, reads, holds, stalls and throttled sends within about one step, and
 * join() then returns. The test's thread calls setReply, release and requests while the server
 * thread reads the same state. The mutex guards reply and received, and the two flags are atomic.
 */
#include "support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace
{
    // How often each wait checks stopping; also the length of each pause while a reply is held.
    constexpr int pollStepMs = 10;

    // A TCP socket bound to 127.0.0.1 on a port the system picks; the port is returned through boundPort.
    int bindLoopbackSocket (int& boundPort)
    {
        // The zeroed address carries port 0, so bind picks a free port and getsockname reads back
        // which one it was.
        const int handle = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        socklen_t length = sizeof (address);
        if (handle < 0 || ::bind (handle, (sockaddr*) &address, sizeof (address)) != 0
            || ::getsockname (handle, (sockaddr*) &address, &length) != 0)
            throw std::runtime_error ("cannot bind a socket on 127.0.0.1");
        boundPort = ntohs (address.sin_port);
        return handle;
    }

    juce::String loopbackUrl (int port) { return "http://127.0.0.1:" + juce::String (port); }

    std::string lowerCase (std::string text)
    {
        // Each char is passed as unsigned char because std::tolower is undefined for negative
        // values other than EOF.
        std::transform (text.begin(), text.end(), text.begin(), [] (unsigned char c) { return (char) std::tolower (c); });
        return text;
    }

    std::string trimmed (const std::string& text)
    {
        // The end also drops a '\r': "  text/plain \r" gives "text/plain". A value made only of
        // blanks gives an empty string.
        const auto first = text.find_first_not_of (" \t");
        const auto last = text.find_last_not_of (" \t\r");
        return first == std::string::npos ? std::string() : text.substr (first, last - first + 1);
    }

    // False when the client went away, as a client that caps its reading does.
    bool sendAll (int connection, const std::string& bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size())
        {
            // send may write only part of the buffer, hence the loop. MSG_NOSIGNAL makes a peer
            // that has closed give an error here instead of a SIGPIPE that would end the test
            // process.
            const auto written = ::send (connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (written <= 0)
                return false;
            sent += (size_t) written;
        }
        return true;
    }

    std::string responseHead (const LocalHttpServer::Reply& reply)
    {
        std::string text = "HTTP/1.1 " + std::to_string (reply.status) + " Status\r\n";
        text += "Content-Type: application/json\r\n";
        // Endless and close-delimited bodies have no length, so the client finds their end only
        // when the connection closes.
        if (! reply.endless && ! reply.closeDelimited)
            text += "Content-Length: " + std::to_string (reply.body.size()) + "\r\n";
        for (const auto& header : reply.extraHeaders)
            text += header + "\r\n";
        // Every reply closes its connection, so the client cannot send a second request on it.
        text += "Connection: close\r\n\r\n";
        return text;
    }
}

int LocalHttpServer::Request::countHeader (const std::string& lowerCaseName) const
{
    // Counts repeats, which header() cannot show.
    return (int) std::count_if (headers.begin(), headers.end(), [&] (const auto& h) { return h.first == lowerCaseName; });
}

std::string LocalHttpServer::Request::header (const std::string& lowerCaseName) const
{
    // The first match wins. A missing header gives "", which looks the same as a header whose
    // value is empty.
    for (const auto& h : headers)
        if (h.first == lowerCaseName)
            return h.second;
    return {};
}

LocalHttpServer::LocalHttpServer()
{
    // The thread starts last, once listener and port are set, because serve() uses both.
    listener = bindLoopbackSocket (port);
    if (::listen (listener, 8) != 0)
        throw std::runtime_error ("cannot listen on 127.0.0.1");
    thread = std::thread ([this] { serve(); });
}

LocalHttpServer::~LocalHttpServer()
{
    // Set before join, so each wait on the server thread ends within pollStepMs. The listener is
    // closed only after the join, so the thread never polls a closed descriptor.
    stopping = true;
    thread.join();
    ::close (listener);
}

void LocalHttpServer::setReply (Reply newReply)
{
    const std::lock_guard<std::mutex> guard (mutex);
    reply = std::move (newReply);
    // A new held reply waits for a release of its own.
    released = false;
}

// Needs no lock, because released is atomic and handle() only reads it.
void LocalHttpServer::release() { released = true; }

std::vector<LocalHttpServer::Request> LocalHttpServer::requests() const
{
    const std::lock_guard<std::mutex> guard (mutex);
    // Returned as a copy under the lock, so the server can keep appending while the test reads.
    return received;
}

juce::String LocalHttpServer::baseUrl() const { return loopbackUrl (port); }

bool LocalHttpServer::waitWhileRunning (int descriptor, int timeoutMs)
{
    for (int waited = 0; ! stopping && (timeoutMs < 0 || waited < timeoutMs); waited += pollStepMs)
    {
        pollfd entry { descriptor, POLLIN, 0 };
        // The last step is cut to fit: a timeout of 25 polls for 10, 10 and then 5 ms. A negative
        // descriptor is skipped by poll, which then only sleeps for the step.
        const int step = timeoutMs < 0 ? pollStepMs : std::min (pollStepMs, timeoutMs - waited);
        if (::poll (&entry, 1, step) > 0)
            return true;
    }
    return false;
}

void LocalHttpServer::serve()
{
    while (! stopping)
    {
        // False here only means the server is stopping, and the loop check ends the thread.
        if (! waitWhileRunning (listener, -1))
            continue;
        const int connection = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        handle (connection);
        ::close (connection);
    }
}

bool LocalHttpServer::readRequest (int connection, Request& request)
{
    std::string bytes;
    size_t headerEnd = std::string::npos;
    size_t contentLength = 0;
    char buffer[8192];

    // Reads until the head is complete and the whole body has arrived. With the blank line at 100
    // and Content-Length 20, 124 bytes are needed. Bytes past that are ignored.
    while (headerEnd == std::string::npos || bytes.size() < headerEnd + 4 + contentLength)
    {
        if (! waitWhileRunning (connection, -1))
            return false;
        const auto got = ::recv (connection, buffer, sizeof (buffer), 0);
        if (got <= 0)
            return false;
        bytes.append (buffer, (size_t) got);

        if (headerEnd == std::string::npos && (headerEnd = bytes.find ("\r\n\r\n")) != std::string::npos)
        {
            std::vector<std::string> lines;
            for (size_t start = 0; start < headerEnd;)
            {
                // The last header line ends at headerEnd, where no "\r\n" of its own is found
                // before the blank line.
                const auto end = std::min (bytes.find ("\r\n", start), headerEnd);
                lines.push_back (bytes.substr (start, end - start));
                start = end + 2;
            }
            // For "GET /a HTTP/1.1" the method is the text before the first space and the target
            // is the text between the first and last spaces.
            const auto firstSpace = lines[0].find (' ');
            request.method = lines[0].substr (0, firstSpace);
            request.target = lines[0].substr (firstSpace + 1, lines[0].rfind (' ') - firstSpace - 1);
            for (size_t i = 1; i < lines.size(); ++i)
            {
                const auto colon = lines[i].find (':');
                request.headers.emplace_back (lowerCase (lines[i].substr (0, colon)), trimmed (lines[i].substr (colon + 1)));
            }
            // The leading "0" turns a missing header into "0", and "20" reads as "020", which is
            // 20.
            contentLength = (size_t) std::stoul ("0" + request.header ("content-length"));
        }
    }
    request.body = bytes.substr (headerEnd + 4, contentLength);
    return true;
}

void LocalHttpServer::handle (int connection)
{
    Request request;
    if (! readRequest (connection, request))
        return;

    Reply answer;
    {
        const std::lock_guard<std::mutex> guard (mutex);
        // The request is recorded before the reply is chosen, so even a request that gets no
        // answer shows up in requests(). The reply is copied, so a setReply while answering leaves
        // this answer as it is.
        received.push_back (request);
        answer = reply;
    }

    if (answer.neverAnswer)
    {
        waitForHangUp (connection);
        return;
    }
    // A held reply waits in pauses of pollStepMs until release() is called or the server stops.
    while (answer.heldUntilReleased && ! released && ! stopping)
        waitWhileRunning (-1, pollStepMs);

    // A client that hangs up during the stall (its time-out passed) gets no answer.
    if (answer.stallMs > 0 && waitWhileRunning (connection, answer.stallMs))
        return;
    if (stopping || ! sendAll (connection, responseHead (answer)))
        return;
    sendBody (connection, answer);
    // The body is repeated until a send fails, which means the client hung up. An empty body is
    // skipped, since sending nothing would never fail and the loop would never end.
    while (answer.endless && ! answer.body.empty() && ! stopping && sendAll (connection, answer.body)) {}
}

void LocalHttpServer::sendBody (int connection, const Reply& answer)
{
    constexpr int stepsPerSecond = 10;
    // Example: body 12000 bytes at 5000 per second gives chunks of 500 every 100 ms, about 2.3 s
    // in all. Rates under 10 still send 1 byte per step, which is 10 bytes per second.
    const auto end = answer.silentAfterBytes >= 0 ? std::min (answer.body.size(), (size_t) answer.silentAfterBytes) : answer.body.size();
    // With no rate, the whole part up to end goes in one chunk. When end is 0 the loop does not
    // run, so a step of 0 cannot spin.
    const auto step = answer.bytesPerSecond > 0 ? (size_t) std::max (1, answer.bytesPerSecond / stepsPerSecond) : end;
    for (size_t sent = 0; sent < end && ! stopping; sent += step)
    {
        if (sent > 0)
            waitWhileRunning (-1, 1000 / stepsPerSecond);
        if (! sendAll (connection, answer.body.substr (sent, std::min (step, end - sent))))
            return;
    }
    // A body cut short by silentAfterBytes keeps the connection open without sending more.
    if (end < answer.body.size())
        waitForHangUp (connection);
}

// Until the client hangs up (a read of nothing) or the server goes.
void LocalHttpServer::waitForHangUp (int connection)
{
    char ignored[256];
    // Anything the client sends while the server waits is read and thrown away.
    while (waitWhileRunning (connection, -1) && ::recv (connection, ignored, sizeof (ignored), 0) > 0) {}
}

// Binding without listening keeps the port reserved, while a connection to it is refused.
RefusingPort::RefusingPort() : socketHandle (bindLoopbackSocket (port)) {}

RefusingPort::~RefusingPort() { ::close (socketHandle); }

juce::String RefusingPort::baseUrl() const { return loopbackUrl (port); }
