#pragma once

#include "platform/ExclusiveRename.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <sys/types.h>

namespace Platform
{
    // How a write names its temporary file: short and hidden (".<random>.tmp"), or after the file it
    // replaces (".<name>.<random>.tmp") in a folder shared with other programs, where a start removes
    // only what its own writes left. The second suits short target names only.
    enum class TemporaryName { hidden, afterTarget };

    // A temporary file is locked from before it is visible to a sweep until it is renamed or removed: a
    // writer holds a shared lock on its folder while it creates and locks the file, and a sweep holds the
    // folder exclusively, so it never meets a file that is created but not yet locked.

    // A whole file written in two steps, for an operation that has something to do between the new bytes
    // being safe on disk and their taking a name (keeping the old file's bytes elsewhere, choosing a free
    // name). The constructor writes the bytes to a hidden temporary file (".<random>.tmp") in the folder of
    // the target, or of the file a link at the target leads to, so that a link stays a link; every byte is
    // checked and the file flushed. Nothing has changed under any name until a step below; what no step
    // took is removed when the object goes.
    class StagedFile
    {
    public:
        StagedFile (const juce::File& target, const void* data, size_t size, mode_t permissions = 0644,
                    TemporaryName temporaryName = TemporaryName::hidden);
        ~StagedFile();

        StagedFile (const StagedFile&) = delete;
        StagedFile& operator= (const StagedFile&) = delete;

        // Whether the bytes are on disk, or why not ("the disk is full", "the file is read-only", ...).
        const juce::Result& getResult() const noexcept { return staged; }
        // The target, or the file a link at the target leads to: the file that replaceTarget replaces.
        const juce::File& getDestination() const noexcept { return destination; }

        // Renames the new file over the destination in one step, replacing it.
        juce::Result replaceTarget();
        // Gives the new file a name in the same folder unless something has that name (then nameTaken,
        // and the new file stays staged for another name), through the rename given.
        using NoReplaceRename = std::function<NoReplaceResult (const juce::File& source, const juce::File& destination)>;
        NoReplaceResult takeName (const juce::File& name, const NoReplaceRename& rename = renameWithoutReplacing);

    private:
        class TemporaryFile;
        juce::File destination;
        std::unique_ptr<TemporaryFile> temporary;
        juce::Result staged = juce::Result::ok();
    };

    // The one way a file in the data folder is written: the bytes go to a hidden temporary file with a
    // short name in the target's folder (".<random>.tmp", so it is never taken for a preset and never
    // nears the file-name limit), every byte is checked, the file is flushed to disk and then renamed over
    // the target (a StagedFile whose target is replaced; a link at the target stays a link). Whatever fails, the temporary file is removed and the target keeps its old bytes; the
    // result then names the reason ("the disk is full", "the file is read-only", or the system's own). A
    // target the user made read-only (no write bit) is never replaced. permissions applies to a new file
    // (less the umask).
    juce::Result writeWholeFile (const juce::File& target, const void* data, size_t size, mode_t permissions = 0644,
                                 TemporaryName temporaryName = TemporaryName::hidden);
    juce::Result writeWholeFile (const juce::File& target, const juce::String& text, mode_t permissions = 0644,
                                 TemporaryName temporaryName = TemporaryName::hidden);

    // Removes the hidden temporary files that writers killed mid-way left in the folder; those of writes
    // still running, in this process or another, stay, and so does everything when the folder cannot be
    // locked (a later start tries again).
    void removeAbandonedTemporaryFiles (const juce::File& folder);
    // The same for the temporary files named after the target (TemporaryName::afterTarget), in the folder
    // of the file a link at the target leads to.
    void removeAbandonedTemporaryFilesOf (const juce::File& target);

    // Whether the file exists without a write bit: the user made it read-only.
    bool isWriteProtected (const juce::File& file);

    // Tests stand in for the system's write(2) to cut a write short without filling a disk; an empty
    // function restores the system's.
    using WriteCall = std::function<ssize_t (int descriptor, const void* data, size_t size)>;
    void setWriteCallForTests (WriteCall call);
    // Tests widen the moment between a temporary file's creation and its lock, as a loaded machine does;
    // the call runs there. An empty function removes it.
    using CreatedCall = std::function<void()>;
    void setCreatedCallForTests (CreatedCall call);
}
