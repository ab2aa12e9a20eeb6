#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace Platform
{
    // Long work on the message thread done a piece at every turn of the message loop. The loop waits on
    // a descriptor held here beside the window system's connection and the message queue, so every turn
    // also reads what the user did (a click, a key, the window's close button) before the next piece.
    // A framework timer cannot promise that: its thread posts the next call while a piece runs, and the
    // message queue is emptied, new calls and all, before the loop looks at the window system again.
    class MessageLoopTurns
    {
    public:
        explicit MessageLoopTurns (std::function<void()> piece);
        ~MessageLoopTurns();

        // The first piece runs at the next turn; pieces may call stop().
        void start();
        void stop();
        bool isRunning() const noexcept;

    private:
        struct Turns;
        static void postNextPiece (std::weak_ptr<Turns> weakTurns);

        // Shared with the loop's callback, which may still be due in the turn that ended the work.
        std::shared_ptr<Turns> turns;

        JUCE_DECLARE_NON_COPYABLE (MessageLoopTurns)
    };
}
