#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

// Runs pack downloads off the message thread on threads it owns and joins. Closing the editor lets
// a download finish its files; destroying the owner raises the stop flag, which kills the running
// tools, and waits for every thread.
class PackDownloadWorker
{
public:
    using Job = std::function<void (const std::atomic<bool>& stopRequested)>;

    PackDownloadWorker() = default;
    ~PackDownloadWorker();

    // Starts the job on a thread of its own; false when no thread could be made.
    bool start (Job job);

    bool isStopping() const noexcept { return stopRequested.load(); }

private:
    struct Running
    {
        std::thread thread;
        std::atomic<bool> done { false };
    };

    void joinFinished();

    std::atomic<bool> stopRequested { false };
    std::mutex mutex;
    std::list<Running> running;

    JUCE_DECLARE_NON_COPYABLE (PackDownloadWorker)
};
