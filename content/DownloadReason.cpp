/*
 * Turns download failures into short phrases from fixed tables and formatters. Curl exit codes,
 * size, count and file limits each get their own words. The header-file readers keep only the last
 * response curl dumped, so the status and body framing they report come from the response that
 * ended the transfer, after any redirects.
 */
#include "content/DownloadReason.h"

#include "content/ContentFiles.h"
#include "platform/FileError.h"

namespace DownloadReason
{
    namespace
    {
        // curl exits with 22 under --fail for an HTTP error status, and with 28 on a time-out.
        constexpr int httpErrorExit = 22;
        constexpr int timedOutExit = 28;
        constexpr juce::int64 maxHeaderFileBytes = 256 * 1024;

        struct CurlExit
        {
            int code;
            const char* words;
        };

        // Searched in order; 22 is answered before the table is reached, and 28 reaches it only
        // when no status is known.
        constexpr CurlExit curlExits[] = {
            { 1, "address curl cannot use" },
            { 3, "address curl cannot use" },
            { 5, "proxy not found" },
            { 6, "host not found" },
            { 7, "could not connect" },
            { 18, "transfer cut short" },
            { 23, "could not write the archive" },
            { 28, "timed out" },
            { 35, "secure connection failed" },
            { 47, "too many redirects" },
            { 52, "server sent nothing" },
            { 56, "connection broken" },
            { 60, "server certificate not trusted" },
        };
    }

    juce::String forCurlExit (int exitCode, int httpStatus)
    {
        if (exitCode == httpErrorExit)
            return httpStatus > 0 ? "server said " + juce::String (httpStatus) : juce::String ("server refused");
        // A status means the server had answered before the time-out, so the stall is reported;
        // with status 0 it falls through to "timed out".
        if (exitCode == timedOutExit && httpStatus > 0)
            return stoppedSending;

        for (const auto& known : curlExits)
            if (known.code == exitCode)
                return known.words;
        // An unlisted code keeps its number: exit 9 gives "curl error 9".
        return "curl error " + juce::String (exitCode);
    }

    juce::String archiveOver (juce::int64 limitBytes)
    {
        return "archive over " + juce::File::descriptionOfSizeInBytes (limitBytes);
    }

    juce::String unpacksOver (juce::int64 limitBytes)
    {
        return "unpacks to over " + juce::File::descriptionOfSizeInBytes (limitBytes);
    }

    juce::String needsFreeSpace (juce::int64 bytes)
    {
        return "needs " + juce::File::descriptionOfSizeInBytes (bytes) + " free on disk";
    }

    juce::String entriesOver (int limit)
    {
        return "more than " + juce::String (limit) + " files";
    }

    juce::String nestedOver (int depth)
    {
        return "folders nested more than " + juce::String (depth) + " deep";
    }

    juce::String folderTaken (const juce::String& folderName)
    {
        return "Instruments/" + folderName + " holds files of its own";
    }

    juce::String cannotWrite (const juce::File& file)
    {
        const auto name = file.getParentDirectory().getFileName() + "/" + file.getFileName();
        // Only the parent folder's name is shown: a folder at Instruments/.Pack.lock gives
        // "Instruments/.Pack.lock is in the way", anything else "cannot write
        // Instruments/.Pack.lock".
        return file.isDirectory() ? name + " is in the way" : "cannot write " + name;
    }

    juce::String cannotRemove (const juce::File& file)
    {
        return "cannot remove " + file.getParentDirectory().getFileName() + "/" + file.getFileName();
    }

    juce::String permissionsNotSet (int error)
    {
        return "could not set the permissions of the unpacked pack: " + Platform::fileFailure (error).getErrorMessage();
    }

    namespace
    {
        // The lines of the last response in a header file that curl wrote; empty when there is none.
        juce::StringArray lastResponseLines (const juce::File& headerFile)
        {
            juce::String text;
            if (! ContentFiles::readTextFile (headerFile, maxHeaderFileBytes, text))
                return {};
            juce::StringArray last;
            for (const auto& line : juce::StringArray::fromLines (text))
            {
                // Each status line starts the list over, so after a redirect only the final status
                // line and its headers remain.
                if (line.startsWith ("HTTP/"))
                    last.clear();
                last.add (line);
            }
            return last;
        }
    }

    int lastHttpStatus (const juce::File& headerFile)
    {
        // "HTTP/1.1 404 Not Found" gives "404" and "HTTP/2 200" gives "200"; an empty list or
        // anything but three digits gives 0.
        const auto code = lastResponseLines (headerFile)[0].fromFirstOccurrenceOf (" ", false, false).trimStart().substring (0, 3);
        return code.containsOnly ("0123456789") && code.length() == 3 ? code.getIntValue() : 0;
    }

    bool lastResponseEndedWithTheConnection (const juce::File& headerFile)
    {
        const auto lines = lastResponseLines (headerFile);
        // Only an HTTP/1.x response can end with the connection; no response at all counts as not
        // ending that way.
        if (! lines[0].startsWith ("HTTP/1."))
            return false;
        for (const auto& line : lines)
        {
            const auto name = line.upToFirstOccurrenceOf (":", false, false).trim();
            const auto value = line.fromFirstOccurrenceOf (":", false, false);
            // A Content-Length of any value, or a Transfer-Encoding naming chunked, gives the body
            // a known end; names are trimmed and compared without case.
            if (name.equalsIgnoreCase ("Content-Length")
                || (name.equalsIgnoreCase ("Transfer-Encoding") && value.containsIgnoreCase ("chunked")))
                return false;
        }
        return true;
    }

    juce::String withReason (const juce::String& resultText, const juce::String& reason)
    {
        return resultText + " (" + reason + ")";
    }
}
