/*
 * Sends one POST through a libcurl easy handle driven by a multi handle, so the loop can check
 * shouldStop between short waits instead of blocking inside libcurl. post builds the header list
 * and a std::string copy of the body. Both must outlive the transfer, because configure hands
 * libcurl pointers to them rather than copies. post then runs the transfer, reads its outcome from
 * the multi handle and fills the Reply. collectBody appends into that same Reply through
 * CURLOPT_WRITEDATA and enforces the size cap.
 */
#include "presets/AIHttpClient.h"

#include <curl/curl.h>

#include <memory>

namespace
{
    struct EasyDeleter
    {
        void operator() (CURL* handle) const { curl_easy_cleanup (handle); }
    };
    struct MultiDeleter
    {
        void operator() (CURLM* handle) const { curl_multi_cleanup (handle); }
    };
    struct HeaderListDeleter
    {
        void operator() (curl_slist* list) const { curl_slist_free_all (list); }
    };

    using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
    using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;
    using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

    // Once per process, before any transfer; thread-safe in the libcurl this is built with.
    void initialiseCurlOnce()
    {
        [[maybe_unused]] static const auto initialised = curl_global_init (CURL_GLOBAL_DEFAULT);
    }

    size_t collectBody (char* data, size_t size, size_t count, void* userData)
    {
        auto& reply = *static_cast<AIHttpClient::Reply*> (userData);
        const size_t bytes = size * count;
        // Never underflows: the body never exceeds the cap, because the overflow branch appends
        // exactly room bytes. For example, with 1,048,000 bytes held and 1,000 offered, 576 are
        // kept and the transfer ends.
        const size_t room = AIHttpClient::maximumReplyBytes - reply.body.size();
        if (bytes > room)
        {
            reply.body.append (data, room);
            reply.truncated = true;
            return 0; // fewer bytes than offered ends the transfer
        }
        reply.body.append (data, bytes);
        return bytes;
    }

    HeaderList makeHeaderList (const juce::StringArray& headers)
    {
        HeaderList list;
        // Each append may return a different head, so the list is released to curl_slist_append
        // and the returned pointer taken back into the owner.
        for (const auto& header : headers)
            list.reset (curl_slist_append (list.release(), header.toRawUTF8()));
        // libcurl would otherwise wait for a "100 Continue" before sending a body of this size.
        list.reset (curl_slist_append (list.release(), "Expect:"));
        return list;
    }

    void configure (CURL* easy, const AIEndpoint& endpoint, const curl_slist* headers, const std::string& body,
                    const AIHttpClient::Timeouts& timeouts, AIHttpClient::Reply& reply)
    {
        curl_easy_setopt (easy, CURLOPT_URL, endpoint.getUrl().toRawUTF8());
        // Restricts libcurl to the one scheme fromBaseUrl approved for this endpoint.
        curl_easy_setopt (easy, CURLOPT_PROTOCOLS_STR, endpoint.isPlainHttp() ? "http" : "https");
        curl_easy_setopt (easy, CURLOPT_POST, 1L);
        curl_easy_setopt (easy, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt (easy, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t) body.size());
        curl_easy_setopt (easy, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt (easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt (easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt (easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt (easy, CURLOPT_CONNECTTIMEOUT_MS, (long) timeouts.connectMs);
        curl_easy_setopt (easy, CURLOPT_TIMEOUT_MS, (long) timeouts.wholeRequestMs);
        curl_easy_setopt (easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt (easy, CURLOPT_WRITEFUNCTION, collectBody);
        curl_easy_setopt (easy, CURLOPT_WRITEDATA, &reply);
        // A proxy would see a loopback request, key included, in plain text.
        if (endpoint.isPlainHttp())
            curl_easy_setopt (easy, CURLOPT_PROXY, "");
    }

    // Runs the transfer to its end; false when shouldStop asked for it to end first.
    bool runTransfer (CURLM* multi, const std::function<bool()>& shouldStop)
    {
        // Starting at 1 makes the loop perform at least once; curl_multi_perform then sets it to
        // the number of transfers still running, here 0 or 1.
        int running = 1;
        while (running > 0)
        {
            if (shouldStop())
                return false;
            // On a multi error the loop ends; transferResult then finds no done message and
            // reports CURLE_RECV_ERROR, so the reply is not counted as connected.
            if (curl_multi_perform (multi, &running) != CURLM_OK)
                break;
            // The poll waits at most pollIntervalMs, so shouldStop is checked about every 20 ms
            // plus the time of one perform call.
            if (running > 0 && curl_multi_poll (multi, nullptr, 0, AIHttpClient::pollIntervalMs, nullptr) != CURLM_OK)
                break;
        }
        // Checked again after the loop, so a stop asked for during the last perform or poll still
        // counts as a stop.
        return ! shouldStop();
    }

    CURLcode transferResult (CURLM* multi)
    {
        int queued = 0;
        while (auto* message = curl_multi_info_read (multi, &queued))
            if (message->msg == CURLMSG_DONE)
                return message->data.result;
        return CURLE_RECV_ERROR;
    }
}

AIHttpClient::AIHttpClient (Timeouts timeoutsToUse) : timeouts (timeoutsToUse)
{
    initialiseCurlOnce();
}

AIHttpClient::Reply AIHttpClient::post (const AIEndpoint& endpoint, const juce::StringArray& headers,
                                        const juce::String& body, const std::function<bool()>& shouldStop) const
{
    Reply reply;
    if (! endpoint.isValid())
        return reply;

    EasyHandle easy (curl_easy_init());
    MultiHandle multi (curl_multi_init());
    if (easy == nullptr || multi == nullptr)
        return reply;

    const auto headerList = makeHeaderList (headers);
    const auto bodyBytes = body.toStdString();
    configure (easy.get(), endpoint, headerList.get(), bodyBytes, timeouts, reply);

    curl_multi_add_handle (multi.get(), easy.get());
    const bool finished = runTransfer (multi.get(), shouldStop);
    // A stopped transfer is given CURLE_ABORTED_BY_CALLBACK without reading the message queue,
    // which also leaves connected false.
    const auto result = finished ? transferResult (multi.get()) : CURLE_ABORTED_BY_CALLBACK;
    // Detaches the easy handle while both handles still exist; the unique_ptrs clean them up only
    // when post returns.
    curl_multi_remove_handle (multi.get(), easy.get());

    long status = 0;
    curl_easy_getinfo (easy.get(), CURLINFO_RESPONSE_CODE, &status);
    // A write error counts as complete only when collectBody caused it by reaching the cap. For
    // example, a 2 MiB reply ends with CURLE_WRITE_ERROR and truncated set, so it counts as
    // connected and keeps its first 1 MiB.
    const bool completeOrCapped = result == CURLE_OK || (result == CURLE_WRITE_ERROR && reply.truncated);
    // A status of 0 means no response line was read.
    reply.connected = finished && status > 0 && completeOrCapped;
    reply.status = (int) status;
    // Only a request that was sent timed out waiting for its answer: before that, the time-out was
    // the connection's (or the secure handshake's) own.
    long requestBytes = 0;
    curl_easy_getinfo (easy.get(), CURLINFO_REQUEST_SIZE, &requestBytes);
    reply.timedOut = result == CURLE_OPERATION_TIMEDOUT && requestBytes > 0;
    // A failed or stopped transfer hands back no partial body.
    if (! reply.connected)
        reply.body.clear();
    return reply;
}
