#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace Platform
{
    // Long work on the message thread done a piece at a time, each piece in a turn of the message loop of
    // its own. The loop waits on a descriptor held here beside the window system's connection and the
    // message queue, so every turn also reads what the user did (a click, a key, the window's close
    // button) before the next piece. A framework timer cannot promise that: its thread posts the next
    // call while a piece runs, and the message queue is emptied, new calls and all, before the loop looks
    // at the window system again.
    //
    // In a plug-in the loop is the host's, which may serve its descriptors before everything else (a GLib
    // loop dispatches nothing of a lower priority while one of a higher is ready, and a host's redraw is
    // of a lower one): the descriptor becomes readable only a rest after each piece, so the loop's turn
    // that follows a piece finds it quiet and gives the host's own sources of every priority their go.
    class MessageLoopTurns
    {
    public:
        explicit MessageLoopTurns (std::function<void()> piece);
        ~MessageLoopTurns();

        // The first piece runs at the next turn; pieces may call stop().
        void start();
        void stop();
        bool isRunning() const noexcept;

        // How long after a piece the next one becomes due: long enough for the loop to come round once.
        static constexpr long restMicroseconds = 300;
        // How much of the thread's time other work of the loop may take in a rest for the rest to count
        // as quiet: the next piece waits for a quiet rest, since a loop that served work of the piece's
        // priority all through the rest may have left sources of a lower one waiting behind it.
        static constexpr double mostBusyMillisecondsInAQuietRest = 0.15;
        // Rests a piece waits for a quiet one at most, so that the work goes on in a loop that is never quiet.
        static constexpr int mostRestsInARow = 20;

    private:
        struct Turns;
        static void postNextPiece (std::weak_ptr<Turns> weakTurns);

        // Shared with the loop's callback, which may still be due in the turn that ended the work.
        std::shared_ptr<Turns> turns;

        JUCE_DECLARE_NON_COPYABLE (MessageLoopTurns)
    };
}
