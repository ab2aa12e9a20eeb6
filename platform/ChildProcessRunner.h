#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace Platform
{
    // Runs a tool (curl, bsdtar) as a child process: no shell, its own process group, standard input
    // and output on /dev/null (nothing reads them, and an unread pipe would stall a chatty child).
    // When the time-out passes or the stop flag is raised, the whole group is killed, so a hung
    // download never outlives its limit or the processor that started it.
    class ChildProcessRunner
    {
    public:
        enum class Outcome
        {
            finished,
            failedToStart,
            timedOut,
            stopped
        };

        struct Result
        {
            Outcome outcome = Outcome::failedToStart;
            int exitCode = -1;
        };

        // arguments[0] is the program's full path; the search path is not used.
        static Result run (const juce::StringArray& arguments, int timeoutMs, const std::atomic<bool>* stopRequested = nullptr);
    };
}
