#include "content/PackImports.h"

PackImports::PackImports (AmbrelProcessor& processorToUse) : processor (processorToUse) {}

PackImports::~PackImports()
{
    const juce::ScopedLock aliveLock (liveness->lock);
    liveness->alive = false;
}

bool PackImports::start (const Pack& pack)
{
    busyFolders.insert (pack.folder);
    const auto started = processor.getDownloadWorker().start ([this, alive = liveness, pack] (const std::atomic<bool>& stopRequested)
    {
        const auto result = AmbrelProcessor::downloadPack (pack.address, pack.folder, pack.drumKit, &stopRequested);
        if (! stopRequested)
            post (alive, [this, pack, result] { finishDownload (pack, result); });
    });
    if (! started)
        busyFolders.erase (busyFolders.find (pack.folder));
    return started;
}

bool PackImports::isBusy (const juce::String& folder) const
{
    return busyFolders.count (folder) > 0;
}

void PackImports::post (const std::shared_ptr<Liveness>& whileAlive, std::function<void()> step)
{
    juce::MessageManager::callAsync ([alive = whileAlive, step = std::move (step)]
    {
        const juce::ScopedLock aliveLock (alive->lock);
        if (alive->alive)
            step();
    });
}

void PackImports::finishDownload (const Pack& pack, const juce::String& result)
{
    if (result.isEmpty() && ! pack.drumKit)
    {
        importInstruments (pack);
        return;
    }
    Outcome outcome { result, {}, {} };
    if (result.isEmpty())
        outcome.error = processor.importDrumGizmoKit (pack.folder, pack.name, pack.distributable, pack.source, &outcome.kit);
    report (pack, outcome);
}

// A pack of thousands of instruments takes a while to become presets: the library runs in slices
// between the message thread's other work, and reports once it is done.
void PackImports::importInstruments (const Pack& pack)
{
    auto& job = libraryJobs.emplace_back (processor);
    const auto position = std::prev (libraryJobs.end());
    job.start ([this, position, pack]
    {
        Outcome outcome;
        outcome.library = position->outcomeOf (AmbrelProcessor::getInstrumentsFolder().getChildFile (pack.folder));
        report (pack, outcome);
        // The job is still inside its own call: it goes once that has returned.
        post (liveness, [this, position] { libraryJobs.erase (position); });
    });
}

void PackImports::report (const Pack& pack, const Outcome& outcome)
{
    if (const auto busy = busyFolders.find (pack.folder); busy != busyFolders.end())
        busyFolders.erase (busy);
    // A listener may go while another hears the news.
    const auto hearing = listeners;
    for (auto* listener : hearing)
        if (std::find (listeners.begin(), listeners.end(), listener) != listeners.end())
            listener->packFinished (pack, outcome);
}
