// The window system's connection is read here as the framework reads it: through its own X11 layer and
// event loop, which are internals of the JUCE 7.0.5 the build pins (find_package asks for that version).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "platform/MessageLoopTurns.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <ctime>
#include <sys/timerfd.h>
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
        // Readable once its rest has passed, until the turn it woke reads it.
        int descriptor = ::timerfd_create (CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        bool running = false;
        double threadTimeAtRest = 0.0;
        int restsInARow = 0;

        void makeNextPieceDue()
        {
            threadTimeAtRest = threadMilliseconds();
            setDue (restMicroseconds);
        }

        // A thread that worked during the rest served other work of the loop (at the piece's priority or
        // not), and sources of a lower priority may still be waiting behind it: the piece waits another
        // rest, until one passes quiet. Time the thread only waited for a processor (a machine with more
        // work than cores) is no reason, and a host that looks at descriptors on a timer of its own makes
        // rests long but no less quiet.
        bool waitsForAQuietRest()
        {
            const auto busy = threadMilliseconds() - threadTimeAtRest > mostBusyMillisecondsInAQuietRest;
            if (! busy || ++restsInARow > mostRestsInARow)
            {
                restsInARow = 0;
                return false;
            }
            makeNextPieceDue();
            return true;
        }

        static double threadMilliseconds()
        {
            timespec now {};
            ::clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
            return (double) now.tv_sec * 1000.0 + (double) now.tv_nsec / 1.0e6;
        }

        // A time of 0 disarms the descriptor; any setting forgets the expirations not yet read.
        void makeNothingDue() const { setDue (0); }

        void setDue (long microseconds) const
        {
            itimerspec due {};
            due.it_value.tv_nsec = microseconds * 1000;
            ::timerfd_settime (descriptor, 0, &due, nullptr);
        }

        void quieten() const
        {
            std::uint64_t expirations = 0;
            [[maybe_unused]] const auto bytes = ::read (descriptor, &expirations, sizeof (expirations));
        }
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
            const auto current = weakTurns.lock();
            if (current == nullptr || ! current->running)
                return;
            current->quieten();
            if (current->waitsForAQuietRest())
                return;
            readQueuedWindowEvents();
            // What the user did may have stopped the work or ended its owner, whose end stops it.
            if (current->running)
                current->piece();
            if (current->running)
                current->makeNextPieceDue();
        });
        turns->makeNextPieceDue();
    }

    void MessageLoopTurns::stop()
    {
        if (! turns->running)
            return;
        turns->running = false;
        if (turns->descriptor < 0)
            return;
        juce::LinuxEventLoop::unregisterFdCallback (turns->descriptor);
        turns->makeNothingDue();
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
