#pragma once

#include <juce_events/juce_events.h>

#include <functional>

// The system's requests to end the program (SIGTERM at a logout or shutdown, SIGINT from its terminal,
// SIGHUP when that terminal goes) become the program's own quit, which saves before anything is torn
// down; left to their default they would end it on the spot. A second request ends it at once, as the
// default would, should the quit itself hang. While the object lives, the requests are looked for on
// the message thread a few times a second.
class QuitSignals : private juce::Timer
{
public:
    explicit QuitSignals (std::function<void()> onRequest);
    ~QuitSignals() override;

    QuitSignals (const QuitSignals&) = delete;
    QuitSignals& operator= (const QuitSignals&) = delete;

private:
    void timerCallback() override;

    std::function<void()> quit;
};
