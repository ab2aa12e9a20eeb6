#include "content/ContentImports.h"

#include <system_error>

ContentImports::~ContentImports()
{
    requestStop();
    joinWorker();
}

bool ContentImports::begin (std::unique_ptr<ContentImport> import, std::function<void()> whenDone)
{
    if (running != nullptr)
        return false;

    // The thread reaches the message thread only through this weak reference, made here, where the
    // owner is destroyed: a message that arrives after the owner went finds it empty.
    const juce::WeakReference<ContentImports> owner (this);
    auto* reading = import.get();
    const auto number = ++importsStarted;
    stopRequested.store (false);
    try
    {
        worker = std::thread ([this, owner, reading, number] {
            reading->read (stopRequested);
            juce::MessageManager::callAsync ([owner, number] {
                if (auto* imports = owner.get())
                    imports->readEnded (number);
            });
        });
    }
    catch (const std::system_error&)
    {
        return false;
    }
    running = std::move (import);
    runningDone = std::move (whenDone);
    return true;
}

void ContentImports::readEnded (juce::uint32 number)
{
    // A stopped import was finished by stop; this message is what its thread posted before it ended.
    if (running == nullptr || number != importsStarted)
        return;

    joinWorker();
    auto ended = std::move (running);
    auto done = std::move (runningDone);
    ended->finish (! stopRequested.load());
    if (done)
        done();
}

void ContentImports::stop()
{
    if (running == nullptr)
        return;

    requestStop();
    joinWorker();
    auto ended = std::move (running);
    runningDone = nullptr;
    ended->finish (false);
}

void ContentImports::joinWorker()
{
    if (worker.joinable())
        worker.join();
}
