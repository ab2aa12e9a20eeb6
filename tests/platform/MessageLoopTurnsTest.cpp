#include "platform/MessageLoopTurns.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <unistd.h>

namespace
{
    // A descriptor the message loop watches, as it watches the window system's connection: input that
    // arrives on it is served by the loop's own turns.
    class WatchedPipe
    {
    public:
        WatchedPipe()
        {
            EXPECT_EQ (::pipe (ends), 0);
            juce::LinuxEventLoop::registerFdCallback (ends[0], [this] (int fd) {
                char byte = 0;
                if (::read (fd, &byte, 1) != 1)
                    return;
                ++served;
                if (onServed != nullptr)
                    onServed();
            });
        }
        ~WatchedPipe()
        {
            juce::LinuxEventLoop::unregisterFdCallback (ends[0]);
            ::close (ends[0]);
            ::close (ends[1]);
        }
        void send() { EXPECT_EQ (::write (ends[1], "x", 1), 1); }

        int served = 0;
        std::function<void()> onServed;

    private:
        int ends[2] {};
    };

    // Work of the thread's own, as a host's redraw or a repaint does it, however busy the machine is.
    void workFor (double milliseconds)
    {
        const auto threadMilliseconds = [] {
            timespec now {};
            ::clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
            return (double) now.tv_sec * 1000.0 + (double) now.tv_nsec / 1.0e6;
        };
        const auto end = threadMilliseconds() + milliseconds;
        while (threadMilliseconds() < end) {}
    }
}

// Input that arrives while the pieces go on is read before the next piece, as a click must be between
// two slices of a long run, also when every piece posts messages of its own; pieces stop when asked,
// from inside a piece too, and none runs for work that is gone.
TEST (MessageLoopTurnsTest, InputArrivingDuringAPieceIsServedBeforeTheNext)
{
    juce::ScopedJuceInitialiser_GUI juce;
    WatchedPipe input;
    int pieces = 0;
    std::vector<int> servedBeforePiece;
    Platform::MessageLoopTurns turns ([&] {
        servedBeforePiece.push_back (input.served);
        ++pieces;
        input.send();
        juce::MessageManager::callAsync ([] {});
        if (pieces == 50)
            turns.stop();
    });
    turns.start();
    EXPECT_TRUE (turns.isRunning());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return pieces == 50; }, 20000));
    pumpMessagesFor (50);
    EXPECT_EQ (pieces, 50);
    EXPECT_FALSE (turns.isRunning());
    for (int piece = 1; piece < pieces; ++piece)
        EXPECT_EQ (servedBeforePiece[(size_t) piece], piece) << "piece " << piece;

    // Gone with a turn still due: nothing runs.
    auto gone = std::make_unique<Platform::MessageLoopTurns> ([&] { ++pieces; });
    gone->start();
    gone.reset();
    pumpMessagesFor (50);
    EXPECT_EQ (pieces, 50);
}

// Work of the loop that follows a piece and goes on turn after turn (a repaint and what it sets off, a
// host's own sources) all comes before the next piece: only a rest that passes quiet lets it run, since
// sources of a lower priority than the piece's wait behind all of that work in some hosts' loops.
TEST (MessageLoopTurnsTest, TheNextPieceWaitsUntilTheLoopComesRoundQuiet)
{
    juce::ScopedJuceInitialiser_GUI juce;
    constexpr int turnsOfOtherWork = 8;
    WatchedPipe otherWork;
    otherWork.onServed = [&] {
        workFor (2.0);
        if (otherWork.served < turnsOfOtherWork)
            otherWork.send();
    };
    int pieces = 0;
    int servedBeforeSecondPiece = -1;
    Platform::MessageLoopTurns turns ([&] {
        if (++pieces == 1)
            otherWork.send();
        else
        {
            servedBeforeSecondPiece = otherWork.served;
            turns.stop();
        }
    });
    turns.start();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return pieces == 2; }, 20000));
    EXPECT_EQ (servedBeforeSecondPiece, turnsOfOtherWork);
}
