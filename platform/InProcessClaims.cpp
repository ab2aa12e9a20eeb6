/*
 * Keeps one process-wide set of claimed full path names under a mutex. claim waits on the
 * condition variable until its path leaves the set or the deadline passes, then inserts it.
 * release erases the path and wakes all waiters, so each successful claim needs a matching
 * release.
 */
#include "platform/InProcessClaims.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

namespace
{
    struct Claims
    {
        std::mutex mutex;
        std::condition_variable released;
        std::set<juce::String> paths;
    };

    Claims& claims()
    {
        static Claims instance;
        return instance;
    }

    std::chrono::milliseconds timeUntil (juce::uint32 deadline)
    {
        // The counter wraps after 49 days; the difference stays right across the wrap.
        return std::chrono::milliseconds (juce::jmax (0, (int) (juce::int32) (deadline - juce::Time::getMillisecondCounter())));
    }
}

bool Platform::InProcessClaims::claim (const juce::File& file, juce::uint32 deadline)
{
    auto& c = claims();
    std::unique_lock<std::mutex> lock (c.mutex);
    const auto path = file.getFullPathName();
    const auto free = [&] { return c.paths.count (path) == 0; };
    // The predicate is rechecked after every wakeup, so a wakeup for another path waits again.
    // Once the deadline has passed, the wait lasts 0 ms and checks once.
    if (! free() && ! c.released.wait_for (lock, timeUntil (deadline), free))
        return false;
    c.paths.insert (path);
    return true;
}

void Platform::InProcessClaims::release (const juce::File& file)
{
    auto& c = claims();
    {
        const std::lock_guard<std::mutex> lock (c.mutex);
        c.paths.erase (file.getFullPathName());
    }
    // Notified after the lock is dropped and to all waiters, since each waiter may want a
    // different path.
    c.released.notify_all();
}
