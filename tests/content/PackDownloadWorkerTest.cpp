/*
 * Checks that PackDownloadWorker runs each started job and, on destruction, raises the stop flag
 * so jobs looping on it return. Three jobs wait for that flag and one ends at once.
 */
#include "content/PackDownloadWorker.h"

#include <gtest/gtest.h>

namespace
{
    TEST (PackDownloadWorker, RunsJobsAndStopsThemWhenDestroyed)
    {
        std::atomic<int> finished { 0 };
        const auto started = juce::Time::getMillisecondCounter();
        {
            PackDownloadWorker worker;
            for (int i = 0; i < 3; ++i)
                EXPECT_TRUE (worker.start ([&] (const std::atomic<bool>& stop)
                                           {
                                               while (! stop)
                                                   juce::Thread::sleep (5);
                                               ++finished;
                                           }));
            EXPECT_TRUE (worker.start ([&] (const std::atomic<bool>&) { ++finished; }));
            // Gives the jobs time to begin before the worker goes out of scope.
            juce::Thread::sleep (50);
        }
        // Three stopped jobs plus the one that returned at once.
        EXPECT_EQ (finished.load(), 4);
        EXPECT_LT (juce::Time::getMillisecondCounter() - started, 5000u);
    }
}
