#include "platform/ChildProcessRunner.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace Platform
{
    namespace
    {
        constexpr int pollIntervalMs = 20;

        struct SpawnSetup
        {
            posix_spawn_file_actions_t actions {};
            posix_spawnattr_t attributes {};

            explicit SpawnSetup (const char* standardOutput)
            {
                posix_spawn_file_actions_init (&actions);
                posix_spawnattr_init (&attributes);
                posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
                if (standardOutput != nullptr)
                    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, standardOutput,
                                                      O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
                else
                    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
                posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
                // A group of its own: killing it takes the tool's own children with it.
                posix_spawnattr_setpgroup (&attributes, 0);
                sigset_t defaults;
                sigemptyset (&defaults);
                sigaddset (&defaults, SIGPIPE);
                posix_spawnattr_setsigdefault (&attributes, &defaults);
                posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
            }

            ~SpawnSetup()
            {
                posix_spawn_file_actions_destroy (&actions);
                posix_spawnattr_destroy (&attributes);
            }
        };

        void killGroupAndReap (pid_t pid)
        {
            ::kill (-pid, SIGKILL);
            int status = 0;
            ::waitpid (pid, &status, 0);
        }
    }

    ChildProcessRunner::Result ChildProcessRunner::run (const juce::StringArray& arguments, int timeoutMs,
                                                        const std::atomic<bool>* stopRequested, const Watch& watch)
    {
        if (arguments.isEmpty())
            return {};

        std::vector<std::string> storage;
        for (const auto& argument : arguments)
            storage.push_back (argument.toStdString());
        std::vector<char*> argv;
        for (auto& argument : storage)
            argv.push_back (argument.data());
        argv.push_back (nullptr);

        const auto outputPath = watch.standardOutput.getFullPathName().toStdString();
        SpawnSetup setup (outputPath.empty() ? nullptr : outputPath.c_str());
        pid_t pid = 0;
        if (posix_spawn (&pid, argv[0], &setup.actions, &setup.attributes, argv.data(), environ) != 0)
            return {};

        const auto started = juce::Time::getMillisecondCounter();
        const auto limit = (juce::uint32) juce::jmax (0, timeoutMs);
        for (;;)
        {
            int status = 0;
            const auto reaped = ::waitpid (pid, &status, WNOHANG);
            if (reaped == pid)
            {
                // The tool ended; anything it left running in its group goes too.
                ::kill (-pid, SIGKILL);
                if (WIFEXITED (status) && WEXITSTATUS (status) == 127)
                    return { Outcome::failedToStart, 127 };
                return { Outcome::finished, WIFEXITED (status) ? WEXITSTATUS (status) : -1 };
            }
            if (reaped < 0)
                return { Outcome::finished, -1 };

            if (stopRequested != nullptr && stopRequested->load())
            {
                killGroupAndReap (pid);
                return { Outcome::stopped, -1 };
            }
            if (watch.overLimit && watch.overLimit())
            {
                killGroupAndReap (pid);
                return { Outcome::overLimit, -1 };
            }
            if (juce::Time::getMillisecondCounter() - started >= limit)
            {
                killGroupAndReap (pid);
                return { Outcome::timedOut, -1 };
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (pollIntervalMs));
        }
    }
}
