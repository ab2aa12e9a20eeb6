#pragma once

#include "content/InstrumentLibraryJob.h"
#include "engine/processor/AmbrelProcessor.h"

#include <algorithm>
#include <list>
#include <memory>
#include <set>
#include <vector>

// A pack download and what follows it, owned by the processor: the download on a worker thread,
// then, on the message thread, the kit's preset for a drum kit or the instrument library's presets
// for an SFZ pack. It runs to its end whether or not the editor that started it is still open; an
// open "Get Sounds" panel hears how it went.
class PackImports
{
public:
    struct Pack
    {
        juce::String address, folder;
        // What the kit's preset is named after and carries.
        juce::String name, source;
        bool drumKit = false, distributable = true;
    };

    struct Outcome
    {
        // Why the download or the kit import failed; empty when the pack is installed.
        juce::String error;
        AmbrelProcessor::KitImport kit;
        InstrumentLibrary::PackOutcome library;
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void packFinished (const Pack& pack, const Outcome& outcome) = 0;
    };

    explicit PackImports (AmbrelProcessor& processor);
    ~PackImports();

    // Starts the download; false when no thread could be made, and nothing runs then.
    bool start (const Pack& pack);
    // Whether a download into the folder, or the import after it, is under way.
    bool isBusy (const juce::String& folder) const;

    void addListener (Listener* listener) { listeners.push_back (listener); }
    void removeListener (Listener* listener) { listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end()); }

private:
    // Shared with every posted step: cleared by the destructor under the lock, so a step either runs
    // wholly before the imports go or not at all.
    struct Liveness
    {
        juce::CriticalSection lock;
        bool alive = true;
    };

    // The step runs on the message thread while the imports live; the download threads post through it.
    static void post (const std::shared_ptr<Liveness>& whileAlive, std::function<void()> step);
    void finishDownload (const Pack& pack, const juce::String& result);
    void importInstruments (const Pack& pack);
    void report (const Pack& pack, const Outcome& outcome);

    AmbrelProcessor& processor;
    // Library imports after finished downloads, each running in slices until it removes itself.
    std::list<InstrumentLibraryJob> libraryJobs;
    std::multiset<juce::String> busyFolders;
    std::vector<Listener*> listeners;
    const std::shared_ptr<Liveness> liveness = std::make_shared<Liveness>();

    JUCE_DECLARE_NON_COPYABLE (PackImports)
};
