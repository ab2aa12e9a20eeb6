#include "standalone/QuitSignals.h"

#include <atomic>
#include <csignal>

namespace
{
    constexpr int requestSignals[] { SIGTERM, SIGINT, SIGHUP };
    constexpr int checkIntervalMilliseconds = 200;

    // A signal handler may only store to a lock-free atomic.
    std::atomic<bool> requested { false };
    static_assert (std::atomic<bool>::is_always_lock_free);

    void noteRequest (int)
    {
        requested.store (true);
    }

    void setHandlers (void (*handler) (int))
    {
        struct sigaction action {};
        action.sa_handler = handler;
        // The handler serves once; the next request meets the default and ends the program.
        action.sa_flags = (int) (SA_RESETHAND | SA_RESTART);
        sigemptyset (&action.sa_mask);
        for (const auto signal : requestSignals)
            ::sigaction (signal, &action, nullptr);
    }
}

QuitSignals::QuitSignals (std::function<void()> onRequest) : quit (std::move (onRequest))
{
    requested.store (false);
    setHandlers (noteRequest);
    startTimer (checkIntervalMilliseconds);
}

QuitSignals::~QuitSignals()
{
    stopTimer();
    setHandlers (SIG_DFL);
}

void QuitSignals::timerCallback()
{
    if (requested.exchange (false))
        quit();
}
