#pragma once

#include "engine/processor/DetachedGainProbe.h"
#include "engine/processor/PatchSnapshot.h"

#include <future>
#include <memory>
#include <mutex>
#include <vector>

// Loudness measurements of snapshots on several worker threads at once, each measurement on a probe
// that no other thread uses meanwhile. A measurement depends on its snapshot alone, so which worker
// takes it, and in which order, changes nothing in the result. Results come back through futures.
class GainMeasurementPool
{
public:
    // The IDs give the order of the snapshots' raw values.
    GainMeasurementPool (const juce::StringArray& parameterIds, int numWorkers);
    // Measurements still waiting are dropped (their futures report a broken promise); running ones finish.
    ~GainMeasurementPool();

    std::shared_future<float> measure (PatchSnapshot patch);

    int getNumWorkers() const noexcept { return numWorkers; }

    // One worker per core the machine reports.
    static int workersForThisMachine();

private:
    std::unique_ptr<DetachedGainProbe> takeProbe();
    void returnProbe (std::unique_ptr<DetachedGainProbe> probe);

    const juce::StringArray ids;
    const int numWorkers;
    std::mutex idleProbesLock;
    std::vector<std::unique_ptr<DetachedGainProbe>> idleProbes;
    // Last, so that it goes first: no job runs once the probes go.
    juce::ThreadPool workers;

    JUCE_DECLARE_NON_COPYABLE (GainMeasurementPool)
};
