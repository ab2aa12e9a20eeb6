#pragma once

#include <functional>

// Runs the message loop of the test's message thread for a while, so timers and posted callbacks
// fire. The shared code is built without modal loops, so the framework's runDispatchLoopUntil is
// not there to do this.
void pumpMessagesFor (int milliseconds);

// Runs the message loop until done() holds; false when it still does not after the time limit,
// which only keeps a broken test from hanging.
bool pumpMessagesUntil (const std::function<bool()>& done, int limitMilliseconds = 60000);

// Runs the message loop until done() holds as the program's own loop runs: waiting for the next event
// instead of sleeping a while when nothing is due, so work that falls due a moment later is not held up
// by the pump itself. Nothing must be left to happen when done() could still turn true.
void runMessageLoopUntil (const std::function<bool()>& done);

// Dispatches every message already posted, then returns.
void pumpPendingMessages();

// Runs every message already posted, and those they post in turn, however long that takes: for steps
// that only need the posted callbacks to run, with no time limit a busy machine could overrun.
void drainMessages();
