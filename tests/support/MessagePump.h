#pragma once

#include <functional>

// Runs the message loop of the test's message thread for a while, so timers and posted callbacks
// fire. The shared code is built without modal loops, so the framework's runDispatchLoopUntil is
// not there to do this.
void pumpMessagesFor (int milliseconds);

// Runs the message loop until done() holds; false when it still does not after the time limit,
// which only keeps a broken test from hanging.
bool pumpMessagesUntil (const std::function<bool()>& done, int limitMilliseconds = 60000);

// Dispatches every message already posted, then returns.
void pumpPendingMessages();
