#include "standalone/QuitSignals.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <csignal>

// A termination request reaches the message thread as a quit, once per request; the object gone, the
// default handling is back.
TEST (QuitSignalsTest, ATerminationRequestBecomesTheProgramsOwnQuit)
{
    for (const auto signal : { SIGTERM, SIGHUP })
    {
        int quits = 0;
        {
            const QuitSignals signals ([&quits] { ++quits; });
            pumpMessagesFor (300);
            EXPECT_EQ (quits, 0);
            ASSERT_EQ (std::raise (signal), 0);
            EXPECT_TRUE (pumpMessagesUntil ([&quits] { return quits > 0; }, 5000)) << signal;
            pumpMessagesFor (300);
            EXPECT_EQ (quits, 1) << signal;
        }
        struct sigaction current {};
        ::sigaction (signal, nullptr, &current);
        EXPECT_EQ (current.sa_handler, SIG_DFL) << signal;
    }
}
