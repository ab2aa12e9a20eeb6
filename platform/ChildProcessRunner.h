#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

namespace Platform
{
    // Runs a tool (curl, bsdtar) as a child process: no shell, its own process group, standard input
    // and output on /dev/null (nothing reads them, and an unread pipe would stall a chatty child), in
    // the UTF-8 locale whatever the host's: in the C locale bsdtar skips every entry with a UTF-8 name.
    // When the time-out passes, the stop flag is raised or the caller's limit check fails, the whole
    // group is killed, so a hung or runaway download never outlives its limits or the processor that
    // started it; the tool is killed too when that process dies, also by a kill nothing can catch.
    class ChildProcessRunner
    {
    public:
        enum class Outcome
        {
            finished,
            failedToStart,
            timedOut,
            stopped,
            overLimit
        };

        struct Result
        {
            Outcome outcome = Outcome::failedToStart;
            int exitCode = -1;
        };

        struct Watch
        {
            // Where the tool's standard output goes; nowhere when not given.
            juce::File standardOutput;
            // Given the tool's standard output as it comes, in pieces of any size (instead of a file);
            // false ends the tool as over the caller's limit.
            std::function<bool (const char* bytes, size_t count)> readOutput;
            // Asked while the tool runs, as often as the time-out: true ends it (what it writes has
            // grown past what the caller allows).
            std::function<bool()> overLimit;
        };

        // A tool that watches its own progress (curl's rate limits) runs without a time-out of ours.
        static constexpr int noTimeLimit = -1;

        // arguments[0] is the program's full path; the search path is not used.
        static Result run (const juce::StringArray& arguments, int timeoutMs, const std::atomic<bool>* stopRequested = nullptr,
                           const Watch& watch = {});
    };
}
