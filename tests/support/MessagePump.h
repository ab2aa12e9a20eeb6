#pragma once

// Runs the message loop of the test's message thread for a while, so timers and posted callbacks
// fire. The shared code is built without modal loops, so the framework's runDispatchLoopUntil is
// not there to do this.
void pumpMessagesFor (int milliseconds);
