/*
 * Drives an InstrumentLibrary run from a timer: start either schedules ticks or reports done at
 * once, and the tick that finds no files left stops, finishes and reports.
 */
#include "content/InstrumentLibraryJob.h"

InstrumentLibraryJob::InstrumentLibraryJob (AmbrelProcessor& processor)
    : library (processor, InstrumentLibrary::defaultRoots())
{
}

InstrumentLibraryJob::~InstrumentLibraryJob()
{
    stopTimer();
}

void InstrumentLibraryJob::start (std::function<void()> finished)
{
    onFinished = std::move (finished);
    if (library.start())
        startTimer (1);
    else if (onFinished != nullptr)
        onFinished();
}

void InstrumentLibraryJob::timerCallback()
{
    if (library.writeNext (filesPerSlice))
        return;

    // Stopped first so that no later tick calls writeNext after finish.
    stopTimer();
    library.finish();
    if (onFinished != nullptr)
        onFinished();
}
