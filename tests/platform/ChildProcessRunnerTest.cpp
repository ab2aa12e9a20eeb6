/*
 * Tests Platform::ChildProcessRunner::run, which starts a tool from an argument list and waits up
 * to a time-out in milliseconds. The result gives an exit code and an outcome: finished,
 * failedToStart, timedOut, stopped or overLimit. An optional stop flag and a Watch can end the run
 * early. The Watch can name a file for standard output, poll a limit, or hand output to a reader.
 * The tests also check that the tool's own children are killed, and that the tool dies with the
 * process that started it.
 */
#include "platform/ChildProcessRunner.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    using Outcome = Platform::ChildProcessRunner::Outcome;

    bool processExists (int pid)
    {
        // Signal 0 only probes whether the process exists; a zombie still counts.
        return ::kill (pid, 0) == 0;
    }

    TEST (ChildProcessRunner, ReportsExitCodesAndProgramsThatCannotStart)
    {
        EXPECT_EQ (Platform::ChildProcessRunner::run ({ "/bin/sh", "-c", "exit 3" }, 10000).exitCode, 3);
        EXPECT_EQ (Platform::ChildProcessRunner::run ({ "/bin/true" }, 10000).outcome, Outcome::finished);
        EXPECT_EQ (Platform::ChildProcessRunner::run ({ "/no/such/tool" }, 10000).outcome, Outcome::failedToStart);
        // An empty argument list is reported as failing to start rather than running nothing.
        EXPECT_EQ (Platform::ChildProcessRunner::run ({}, 10000).outcome, Outcome::failedToStart);
    }

    TEST (ChildProcessRunner, KillsTheToolAndItsChildrenAtTheTimeOutOrWhenStopped)
    {
        TempFolder folder ("ambrel-runner");
        for (const bool byStopFlag : { false, true })
        {
            const auto pidFile = folder.child (byStopFlag ? "stopped" : "timed");
            std::atomic<bool> stop { false };
            // After 300 ms this sets stop to true only in the stop-flag round. In the other round
            // it stores false, and the 300 ms time-out ends the run instead.
            std::thread raiser ([&] { juce::Thread::sleep (300); stop = byStopFlag; });
            // The shell backgrounds sleep, records its pid and waits. Killing only the shell would
            // leave that grandchild running.
            const auto result = Platform::ChildProcessRunner::run (
                { "/bin/sh", "-c", "sleep 60 & echo $! > '" + pidFile.getFullPathName() + "'; wait" },
                byStopFlag ? 60000 : 300, &stop);
            raiser.join();

            EXPECT_EQ (result.outcome, byStopFlag ? Outcome::stopped : Outcome::timedOut);
            const auto childPid = pidFile.loadFileAsString().trim().getIntValue();
            ASSERT_GT (childPid, 0);
            // The killed grandchild may linger as a zombie of init for a moment.
            for (int i = 0; i < 100 && processExists (childPid); ++i)
                juce::Thread::sleep (10);
            juce::String state;
            juce::File ("/proc/" + juce::String (childPid) + "/stat").loadFileAsString().swapWith (state);
            // In /proc stat the state letter follows ") ". An empty file means the process is
            // gone, and "Z" means it was killed but not yet reaped.
            EXPECT_TRUE (state.isEmpty() || state.fromFirstOccurrenceOf (") ", false, false).startsWith ("Z"));
        }
    }
}

namespace
{
    TEST (ChildProcessRunner, WritesItsOutputWhereAskedAndStopsWhenTheCallersLimitIsPassed)
    {
        TempFolder folder ("ambrel-runner-watch");
        Platform::ChildProcessRunner::Watch watch;
        watch.standardOutput = folder.child ("out");
        EXPECT_EQ (Platform::ChildProcessRunner::run ({ "/bin/echo", "listed" }, 10000, nullptr, watch).exitCode, 0);
        EXPECT_EQ (watch.standardOutput.loadFileAsString(), "listed\n");

        const auto grown = folder.child ("grown");
        watch.standardOutput = juce::File();
        // The writer never exits, so only this limit, polled during the run, can end it before the
        // 60 s time-out.
        watch.overLimit = [&] { return grown.getSize() > 4096; };
        const auto writer = "while :; do echo 0123456789; done > '" + grown.getFullPathName() + "'";
        const auto result = Platform::ChildProcessRunner::run ({ "/bin/sh", "-c", writer }, 60000, nullptr, watch);
        EXPECT_EQ (result.outcome, Outcome::overLimit);
    }

    // A reader takes the output as it comes, without a file between, and can end an endless writer;
    // the tool runs in the UTF-8 locale whatever the caller's.
    TEST (ChildProcessRunner, HandsItsOutputToAReaderInTheUtf8Locale)
    {
        const testing_support::ScopedEnvironment callerLocale ("LC_ALL", "C");
        std::string output;
        Platform::ChildProcessRunner::Watch watch;
        // Returning false asks the runner to stop; the reader keeps going until 64 KiB have
        // arrived.
        watch.readOutput = [&] (const char* bytes, size_t count) { output.append (bytes, count); return output.size() < 65536; };
        EXPECT_EQ (Platform::ChildProcessRunner::run ({ "/bin/sh", "-c", "echo \"$LC_ALL\"" }, 10000, nullptr, watch).exitCode, 0);
        // The caller's LC_ALL of C is replaced with C.UTF-8 in the tool's environment.
        EXPECT_EQ (output, "C.UTF-8\n");

        output.clear();
        // yes writes forever, so the reader's false is what ends the run, reported as overLimit.
        EXPECT_EQ (Platform::ChildProcessRunner::run ({ "/usr/bin/yes" }, 60000, nullptr, watch).outcome, Outcome::overLimit);
        EXPECT_GE (output.size(), (size_t) 65536);
    }

    // A host killed while a tool runs (nothing can catch SIGKILL) takes the tool with it: a curl or
    // bsdtar left running would write on into the files and folders the next download starts afresh.
    // The tool holds a pipe open and writes its process id into it; the pipe ends once it is gone.
    TEST (ChildProcessRunner, TheToolDiesWithTheProcessThatStartedIt)
    {
        int ends[2];
        ASSERT_EQ (::pipe (ends), 0);
        const auto host = ::fork();
        ASSERT_GE (host, 0);
        if (host == 0)
        {
            ::close (ends[0]);
            // The forked host runs the tool, which inherits the pipe's write end. The tool writes
            // its pid there, and exec keeps that pid holding the pipe open.
            Platform::ChildProcessRunner::run ({ "/bin/sh", "-c", "echo $$ >&" + juce::String (ends[1]) + "; exec sleep 60" }, 120000);
            ::_exit (0);
        }
        ::close (ends[1]);

        const auto readWithin = [&] (char* bytes, size_t count)
        {
            pollfd entry { ends[0], POLLIN, 0 };
            // This waits at most 20 s for data and gives -1 if none arrives, so a stuck tool
            // cannot hang the test.
            return ::poll (&entry, 1, 20000) == 1 ? ::read (ends[0], bytes, count) : (ssize_t) -1;
        };
        char pid[32] = {};
        const auto got = readWithin (pid, sizeof (pid) - 1);
        ::kill (host, SIGKILL);
        ::waitpid (host, nullptr, 0);
        ASSERT_GT (got, 0);

        char rest;
        // read returns 0 only once every write end has closed, which means the tool has died along
        // with the host.
        const auto ended = readWithin (&rest, 1) == 0;
        // If the tool survived, it is killed here so that it does not outlast the test.
        if (! ended)
            ::kill (std::atoi (pid), SIGKILL);
        ::close (ends[0]);
        EXPECT_TRUE (ended) << "the tool outlived the process that started it";
    }
}
