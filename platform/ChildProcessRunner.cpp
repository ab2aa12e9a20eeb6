#include "platform/ChildProcessRunner.h"

#include <csignal>
#include <cstring>
#include <poll.h>
#include <fcntl.h>
#include <sys/prctl.h>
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

        // Starts the tool with standard input on /dev/null, standard output into the pipe, the file or
        // /dev/null, standard error on /dev/null, in a process group of its own (killing the group takes
        // the tool's own children with it) and with SIGPIPE at its default. The tool is killed when the
        // thread that started it ends: a host killed mid-download must leave no curl writing on, nor a
        // bsdtar unpacking into the folder the next download starts afresh. Between fork and exec the
        // child makes system calls only. -1 when the tool could not be started at all.
        pid_t spawnTool (char* const* argv, char* const* environment, const char* standardOutput, int outputPipe)
        {
            const auto parent = ::getpid();
            const auto pid = ::fork();
            if (pid != 0)
                return pid;

            ::prctl (PR_SET_PDEATHSIG, SIGKILL);
            // The parent may have died before the line above.
            if (::getppid() != parent)
                ::_exit (127);
            ::setpgid (0, 0);
            ::signal (SIGPIPE, SIG_DFL);
            // A descriptor already in its place keeps it over exec; any other copy closes at exec.
            const auto place = [] (int descriptor, int standard)
            {
                if (descriptor == standard)
                    return ::fcntl (descriptor, F_SETFD, 0) == 0;
                return descriptor >= 0 && ::dup2 (descriptor, standard) == standard;
            };
            const auto openOutput = [] (const char* path)
            {
                return ::open (path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
            };
            // Each in its place before the next is opened, which may take a free standard number.
            if (! place (::open ("/dev/null", O_RDONLY | O_CLOEXEC), STDIN_FILENO)
                || ! place (outputPipe >= 0 ? outputPipe : openOutput (standardOutput != nullptr ? standardOutput : "/dev/null"), STDOUT_FILENO)
                || ! place (openOutput ("/dev/null"), STDERR_FILENO))
                ::_exit (127);
            ::execve (argv[0], argv, environment);
            ::_exit (127);
        }

        // The caller's environment with the locale set to UTF-8: names inside archives are read
        // through it, and hosts often run with none or the C locale.
        std::vector<std::string> toolEnvironment()
        {
            std::vector<std::string> variables;
            for (auto** variable = environ; *variable != nullptr; ++variable)
                if (std::strncmp (*variable, "LC_ALL=", 7) != 0)
                    variables.emplace_back (*variable);
            variables.emplace_back ("LC_ALL=C.UTF-8");
            return variables;
        }

        std::vector<char*> pointersTo (std::vector<std::string>& texts)
        {
            std::vector<char*> pointers;
            for (auto& text : texts)
                pointers.push_back (text.data());
            pointers.push_back (nullptr);
            return pointers;
        }

        // The read end of the pipe a tool writes its standard output into, handed to the caller's
        // reader as it comes.
        class OutputPipe
        {
        public:
            explicit OutputPipe (bool wanted)
            {
                if (wanted && ::pipe2 (ends, O_CLOEXEC) != 0)
                    ends[0] = ends[1] = -1;
            }

            ~OutputPipe()
            {
                closeWriteEnd();
                if (ends[0] >= 0)
                    ::close (ends[0]);
            }

            OutputPipe (const OutputPipe&) = delete;
            OutputPipe& operator= (const OutputPipe&) = delete;

            int writeEnd() const noexcept { return ends[1]; }
            bool isOpen() const noexcept { return ends[0] >= 0; }

            void closeWriteEnd()
            {
                if (ends[1] >= 0)
                    ::close (ends[1]);
                ends[1] = -1;
            }

            enum class Read { nothingYet, passed, refused, ended };

            // Waits up to the time for output and hands what came to the reader.
            Read readFor (int timeoutMs, const std::function<bool (const char*, size_t)>& reader)
            {
                pollfd entry { ends[0], POLLIN, 0 };
                if (::poll (&entry, 1, timeoutMs) <= 0)
                    return Read::nothingYet;
                char buffer[65536];
                const auto got = ::read (ends[0], buffer, sizeof (buffer));
                if (got <= 0)
                    return Read::ended;
                return reader (buffer, (size_t) got) ? Read::passed : Read::refused;
            }

        private:
            int ends[2] { -1, -1 };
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
        auto argv = pointersTo (storage);
        auto environment = toolEnvironment();
        auto environmentPointers = pointersTo (environment);

        OutputPipe output (watch.readOutput != nullptr);
        if (watch.readOutput != nullptr && ! output.isOpen())
            return {};
        const auto outputPath = watch.standardOutput.getFullPathName().toStdString();
        const auto pid = spawnTool (argv.data(), environmentPointers.data(), outputPath.empty() ? nullptr : outputPath.c_str(),
                                    output.writeEnd());
        output.closeWriteEnd();
        if (pid < 0)
            return {};
        auto outputOpen = output.isOpen();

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
                // What it wrote before it ended, up to the pipe's end once the group is gone.
                for (auto read = OutputPipe::Read::passed; outputOpen && read != OutputPipe::Read::ended;)
                    if ((read = output.readFor (-1, watch.readOutput)) == OutputPipe::Read::refused)
                        return { Outcome::overLimit, -1 };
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
            if (timeoutMs != noTimeLimit && juce::Time::getMillisecondCounter() - started >= limit)
            {
                killGroupAndReap (pid);
                return { Outcome::timedOut, -1 };
            }
            if (! outputOpen)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (pollIntervalMs));
                continue;
            }
            const auto read = output.readFor (pollIntervalMs, watch.readOutput);
            if (read == OutputPipe::Read::refused)
            {
                killGroupAndReap (pid);
                return { Outcome::overLimit, -1 };
            }
            outputOpen = read != OutputPipe::Read::ended;
        }
    }
}
