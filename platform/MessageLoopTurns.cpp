#include "platform/MessageLoopTurns.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace Platform
{
    struct MessageLoopTurns::Turns
    {
        std::function<void()> piece;
        // Readable from its creation on and never read: the loop finds it ready at every turn while it
        // is registered.
        int descriptor = ::eventfd (1, EFD_NONBLOCK | EFD_CLOEXEC);
        bool running = false;
    };

    MessageLoopTurns::MessageLoopTurns (std::function<void()> piece)
        : turns (std::make_shared<Turns>())
    {
        turns->piece = std::move (piece);
    }

    MessageLoopTurns::~MessageLoopTurns()
    {
        stop();
        if (turns->descriptor >= 0)
            ::close (turns->descriptor);
    }

    bool MessageLoopTurns::isRunning() const noexcept
    {
        return turns->running;
    }

    void MessageLoopTurns::start()
    {
        if (turns->running)
            return;
        turns->running = true;

        if (turns->descriptor < 0)
        {
            // No descriptor left to the process: each piece is a message of its own, so the work is
            // still done, though input may wait for it.
            juce::Logger::writeToLog ("Work between the message loop's turns runs as messages: no descriptor for it");
            postNextPiece (turns);
            return;
        }
        juce::LinuxEventLoop::registerFdCallback (turns->descriptor, [weakTurns = std::weak_ptr<Turns> (turns)] (int) {
            if (const auto current = weakTurns.lock(); current != nullptr && current->running)
                current->piece();
        });
    }

    void MessageLoopTurns::stop()
    {
        if (! turns->running)
            return;
        turns->running = false;
        if (turns->descriptor >= 0)
            juce::LinuxEventLoop::unregisterFdCallback (turns->descriptor);
    }

    void MessageLoopTurns::postNextPiece (std::weak_ptr<Turns> weakTurns)
    {
        juce::MessageManager::callAsync ([weakTurns] {
            const auto current = weakTurns.lock();
            if (current == nullptr || ! current->running)
                return;
            current->piece();
            postNextPiece (weakTurns);
        });
    }
}
