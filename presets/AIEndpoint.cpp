/*
 * Turns a base URL into the full messages URL with libcurl's URL parser. Any URL it refuses gives
 * back a default endpoint whose empty url makes it invalid. fromEnvironment picks the configured
 * or the default base and hands it to fromBaseUrl. That function parses the URL, checks the scheme
 * and host, and refuses credentials, a query or a fragment. It then replaces the path with the
 * base path, minus its trailing slashes, followed by messagesPath. The two deleters and urlPart
 * free each libcurl allocation on every return path.
 */
#include "presets/AIEndpoint.h"

#include <curl/curl.h>

#include <memory>

namespace
{
    struct UrlHandleDeleter
    {
        void operator() (CURLU* handle) const { curl_url_cleanup (handle); }
    };
    using UrlHandle = std::unique_ptr<CURLU, UrlHandleDeleter>;

    struct CurlTextDeleter
    {
        void operator() (char* text) const { curl_free (text); }
    };

    // The part as text, or empty when the URL does not have it.
    juce::String urlPart (CURLU* handle, CURLUPart part)
    {
        char* raw = nullptr;
        if (curl_url_get (handle, part, &raw, 0) != CURLUE_OK || raw == nullptr)
            return {};
        std::unique_ptr<char, CurlTextDeleter> owned (raw);
        return juce::String::fromUTF8 (raw);
    }

    bool isLoopbackHost (const juce::String& host)
    {
        if (host == "[::1]")
            return true;

        juce::StringArray octets;
        octets.addTokens (host, ".", {});
        if (octets.size() != 4 || octets[0] != "127")
            return false;
        for (const auto& octet : octets)
            if (octet.isEmpty() || ! octet.containsOnly ("0123456789") || octet.length() > 3 || octet.getIntValue() > 255)
                return false;
        return true;
    }
}

AIEndpoint AIEndpoint::fromEnvironment()
{
    const auto configured = juce::SystemStats::getEnvironmentVariable (environmentVariable, {}).trim();
    return fromBaseUrl (configured.isEmpty() ? juce::String (defaultBaseUrl) : configured);
}

AIEndpoint AIEndpoint::fromBaseUrl (const juce::String& baseUrl)
{
    AIEndpoint endpoint;
    UrlHandle handle (curl_url());
    if (handle == nullptr || curl_url_set (handle.get(), CURLUPART_URL, baseUrl.toRawUTF8(), 0) != CURLUE_OK)
        return endpoint;

    const auto scheme = urlPart (handle.get(), CURLUPART_SCHEME).toLowerCase();
    const bool plainHttp = scheme == "http";
    if (! (scheme == "https" || (plainHttp && isLoopbackHost (urlPart (handle.get(), CURLUPART_HOST)))))
        return endpoint;

    for (auto refused : { CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_QUERY, CURLUPART_FRAGMENT })
        if (urlPart (handle.get(), refused).isNotEmpty())
            return endpoint;

    auto path = urlPart (handle.get(), CURLUPART_PATH);
    while (path.endsWithChar ('/'))
        path = path.dropLastCharacters (1);
    if (curl_url_set (handle.get(), CURLUPART_PATH, (path + messagesPath).toRawUTF8(), 0) != CURLUE_OK)
        return endpoint;

    endpoint.url = urlPart (handle.get(), CURLUPART_URL);
    endpoint.plainHttp = plainHttp;
    return endpoint;
}
