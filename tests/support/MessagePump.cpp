#include "support/MessagePump.h"

#include <juce_events/juce_events.h>

namespace juce
{
    // The framework's own step of its dispatch loop (defined in its native messaging code).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

void pumpMessagesFor (int milliseconds)
{
    pumpMessagesUntil ([] { return false; }, milliseconds);
}

bool pumpMessagesUntil (const std::function<bool()>& done, int limitMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) limitMilliseconds;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}

void runMessageLoopUntil (const std::function<bool()>& done)
{
    while (! done())
        juce::dispatchNextMessageOnSystemQueue (false);
}

void pumpPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true)) {}
}

void drainMessages()
{
    // A message may post another one; a few empty rounds in a row mean nothing more is coming.
    for (int emptyRounds = 0; emptyRounds < 3;)
    {
        if (juce::dispatchNextMessageOnSystemQueue (true))
            emptyRounds = 0;
        else
        {
            ++emptyRounds;
            juce::Thread::sleep (2);
        }
    }
}
