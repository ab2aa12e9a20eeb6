#pragma once

#include <atomic>
#include <functional>

// An import of files the user picked, in two halves: read runs on the import worker and only reads
// and analyses (file walks, root notes by pitch, SFZ parsing, kit classification), writing nothing
// but presets made apart from the live sound; finish runs on the message thread and makes what was
// read the sound, whole, in one step. A caller without a worker runs both halves in turn.
class ContentImport
{
public:
    virtual ~ContentImport() = default;

    // Looks at stopRequested between files and returns soon after it is set.
    virtual void read (const std::atomic<bool>& stopRequested) = 0;
    // whole: read ran to its end. An import cut short leaves the sound as it was and keeps the presets
    // it wrote.
    virtual void finish (bool whole) = 0;

    // Reads to the end and finishes, on the calling thread.
    void runHere()
    {
        const std::atomic<bool> never { false };
        read (never);
        finish (true);
    }

    // How far read has come, for a window that shows the work going on.
    int getFilesDone() const noexcept { return filesDone.load (std::memory_order_relaxed); }
    int getFilesTotal() const noexcept { return filesTotal.load (std::memory_order_relaxed); }

    // Called on the worker after each file it read or preset it wrote, with the count so far: a seam
    // that lets tests hold the worker mid-way.
    std::function<void (int filesDone)> afterEachFile;

protected:
    void setFilesTotal (int total) noexcept { filesTotal.store (total, std::memory_order_relaxed); }
    void fileDone()
    {
        const auto done = filesDone.fetch_add (1, std::memory_order_relaxed) + 1;
        if (afterEachFile)
            afterEachFile (done);
    }

private:
    std::atomic<int> filesDone { 0 }, filesTotal { 0 };
};
