#pragma once

#include <juce_core/juce_core.h>

namespace Platform
{
    // What a rename or link that never replaces a file did.
    struct NoReplaceResult
    {
        juce::Result result = juce::Result::ok();
        // Something had the destination's name already (the result then failed): the caller may take another.
        bool nameTaken = false;
        // The file system has neither renames that refuse a taken name nor hard links (FUSE exFAT and
        // FAT): nothing was renamed, and only a caller that keeps other renamers out may use renameIfFree.
        bool exclusiveStepsUnsupported = false;

        bool wasOk() const noexcept { return result.wasOk(); }
    };

    // Renames source (a link stays a link) to destination in one step unless something has that name:
    // renameat2 with RENAME_NOREPLACE, or where the file system lacks it a hard link, which fails on a name
    // that is taken, and then the old name removed. Another process that takes the name in between never
    // loses its file, and nothing is ever copied. Where the file system has neither, nothing happens and
    // the result says so (exclusiveStepsUnsupported).
    NoReplaceResult renameWithoutReplacing (const juce::File& source, const juce::File& destination);

    // A plain rename once nothing has the destination's name (else nameTaken). The check and the rename
    // are two steps: this never replaces a file only while every process that renames into the folder
    // this way holds one lock around it.
    NoReplaceResult renameIfFree (const juce::File& source, const juce::File& destination);

    // Gives the file's bytes a second name unless something has that name: a hard link to source (to the
    // file a link there leads to). Fails, with linksUnsupported set, where the file system cannot link
    // the two (another volume, a file system without hard links).
    struct LinkResult : NoReplaceResult
    {
        bool linksUnsupported = false;
    };
    LinkResult linkWithoutReplacing (const juce::File& source, const juce::File& destination);

    // Removes a file (a link, not what it leads to); the failure names the system's reason.
    juce::Result removeFile (const juce::File& file);

    // Tests stand in for a file system without no-replace renames and hard links: while set, renameat2
    // with RENAME_NOREPLACE fails with EINVAL and link with EPERM, as on FUSE exFAT.
    void setExclusiveStepsUnsupportedForTests (bool unsupported);
}
