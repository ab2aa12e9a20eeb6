/*
 * Each job runs on its own std::thread, kept in a std::list so that a job's reference to its slot
 * stays valid while other slots are added or erased.
 */
#include "content/PackDownloadWorker.h"

#include <system_error>

PackDownloadWorker::~PackDownloadWorker()
{
    // The flag is raised before joining, so running jobs see the stop and end instead of being
    // waited out.
    stopRequested = true;
    const std::lock_guard<std::mutex> lock (mutex);
    for (auto& job : running)
        if (job.thread.joinable())
            job.thread.join();
}

bool PackDownloadWorker::start (Job job)
{
    const std::lock_guard<std::mutex> lock (mutex);
    joinFinished();
    if (stopRequested)
        return false;

    auto& slot = running.emplace_back();
    try
    {
        slot.thread = std::thread ([this, &slot, job = std::move (job)]
                                   {
                                       job (stopRequested);
                                       // done is set only after the job has returned, so
                                       // joinFinished joins a thread that has no work left.
                                       slot.done = true;
                                   });
    }
    catch (const std::system_error&)
    {
        // Removes the slot that was just added, so no slot is left without a thread.
        running.pop_back();
        return false;
    }
    return true;
}

void PackDownloadWorker::joinFinished()
{
    for (auto it = running.begin(); it != running.end();)
    {
        if (it->done)
        {
            it->thread.join();
            it = running.erase (it);
        }
        else
        {
            ++it;
        }
    }
}
