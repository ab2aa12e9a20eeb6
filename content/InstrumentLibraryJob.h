#pragma once

#include "content/InstrumentLibrary.h"

#include <juce_events/juce_events.h>

#include <functional>

// The instrument library built on the message thread a slice of files at a time, for the import
// after a pack download: a pack of thousands of instruments must not freeze the editor. A slice that
// writes a preset for each of its files takes some tens of milliseconds. The presets are made apart
// from the live sound, which never changes. Destroying the job stops it after the last finished slice.
class InstrumentLibraryJob : private juce::Timer
{
public:
    static constexpr int filesPerSlice = 10;

    explicit InstrumentLibraryJob (AmbrelProcessor& processor);
    ~InstrumentLibraryJob() override;

    // Collects the files now and takes them from the next message on; finished runs once all are
    // taken (at once when there are none).
    void start (std::function<void()> finished);

    // What the run gave the pack in packFolder, once finished.
    InstrumentLibrary::PackOutcome outcomeOf (const juce::File& packFolder) const { return library.outcomeOf (packFolder); }

private:
    void timerCallback() override;

    InstrumentLibrary library;
    std::function<void()> onFinished;
};
