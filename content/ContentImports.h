#pragma once

#include "content/ContentImport.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// Runs one import at a time on a thread of its own, so a long import never holds the message thread:
// the window keeps drawing and a quit is heard. Owned by the processor; used on the message thread.
// The import's finish, and then whenDone, run on the message thread once its reading ended; an
// import stopped first is finished as cut short, and whenDone is not called.
class ContentImports
{
public:
    ContentImports() = default;
    // Stops a running import and joins its thread, without finishing it: its owner is going.
    ~ContentImports();

    // False, and nothing starts, while another import runs or when no thread could be made.
    template <typename Import>
    bool start (std::unique_ptr<Import> import, std::function<void (Import&)> whenDone)
    {
        auto& started = *import;
        return begin (std::move (import), [&started, done = std::move (whenDone)] {
            if (done)
                done (started);
        });
    }

    bool isRunning() const noexcept { return running != nullptr; }
    // The running import, for its progress; null when none runs.
    const ContentImport* getRunning() const noexcept { return running.get(); }

    // Asks the running import to stop at its next file; from any thread, returns at once.
    void requestStop() noexcept { stopRequested.store (true); }
    bool isStopRequested() const noexcept { return stopRequested.load(); }
    // Stops the running import (a quit, a closed window): waits for the file it reads, finishes it as
    // cut short and drops its whenDone.
    void stop();

private:
    bool begin (std::unique_ptr<ContentImport> import, std::function<void()> whenDone);
    void readEnded (juce::uint32 number);
    void joinWorker();

    std::unique_ptr<ContentImport> running;
    std::function<void()> runningDone;
    std::thread worker;
    std::atomic<bool> stopRequested { false };
    // Tells the running import's message from one a stopped import posted.
    juce::uint32 importsStarted = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ContentImports)
    JUCE_DECLARE_NON_COPYABLE (ContentImports)
};
