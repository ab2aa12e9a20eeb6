// The window system's connection is read here as the framework reads it: through its own X11 layer and
// event loop, which are internals of the JUCE 7.0.5 the build pins (find_package asks for that version).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "platform/MessageLoopTurns.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/eventfd.h>
#include <unistd.h>

namespace
{
    // Events of the window system that Xlib already read off the connection (while a piece or a paint
    // waited for a reply) no longer make the connection readable, so the loop would leave them until the
    // next input arrives: a click on the close button can wait for ever on a quiet display. They are
    // handed to the window system's own reader before the next piece.
    void readQueuedWindowEvents()
    {
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
        if (display == nullptr)
            return;
        auto& x11 = *juce::X11Symbols::getInstance();
        int queued = 0;
        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            queued = x11.xEventsQueued (display, QueuedAlready);
        }
        if (queued > 0)
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (x11.xConnectionNumber (display));
    }
}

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
            {
                readQueuedWindowEvents();
                // What the user did may have stopped the work or ended its owner, whose end stops it.
                if (current->running)
                    current->piece();
            }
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
