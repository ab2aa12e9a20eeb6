/*
 * Runs loudness measurements of patch snapshots on a thread pool and hands each caller a shared
 * future for the result. Each job borrows a probe from the idle list under the mutex, or builds a
 * new one from the parameter IDs when the list is empty. It then measures, fulfils the promise and
 * puts the probe back. A probe is only created while every existing one is busy, so there are
 * never more probes than jobs running at once.
 */
#include "engine/processor/GainMeasurementPool.h"

namespace
{
    constexpr int waitForRunningMeasurementsMs = 10000;
}

GainMeasurementPool::GainMeasurementPool (const juce::StringArray& parameterIds, int workerCount)
    : ids (parameterIds), numWorkers (juce::jmax (1, workerCount)), workers (numWorkers)
{
}

GainMeasurementPool::~GainMeasurementPool()
{
    workers.removeAllJobs (true, waitForRunningMeasurementsMs);
}

int GainMeasurementPool::workersForThisMachine()
{
    return juce::jmax (1, juce::SystemStats::getNumCpus());
}

std::shared_future<float> GainMeasurementPool::measure (PatchSnapshot patch)
{
    auto promise = std::make_shared<std::promise<float>>();
    std::shared_future<float> result = promise->get_future().share();
    // The promise sits behind a shared_ptr because std::promise is move-only and the pool stores
    // the job as a copyable callable.
    workers.addJob ([this, promise, patch = std::move (patch)]
    {
        auto probe = takeProbe();
        promise->set_value (probe->measure (patch));
        returnProbe (std::move (probe));
    });
    return result;
}

std::unique_ptr<DetachedGainProbe> GainMeasurementPool::takeProbe()
{
    {
        const std::lock_guard<std::mutex> guard (idleProbesLock);
        if (! idleProbes.empty())
        {
            auto probe = std::move (idleProbes.back());
            idleProbes.pop_back();
            return probe;
        }
    }
    return std::make_unique<DetachedGainProbe> (ids);
}

void GainMeasurementPool::returnProbe (std::unique_ptr<DetachedGainProbe> probe)
{
    const std::lock_guard<std::mutex> guard (idleProbesLock);
    idleProbes.push_back (std::move (probe));
}
