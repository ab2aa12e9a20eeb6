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

        bool wasOk() const noexcept { return result.wasOk(); }
    };

    // Renames source (a link stays a link) to destination in one step unless something has that name:
    // renameat2 with RENAME_NOREPLACE, or where the file system lacks it a hard link, which fails on a name
    // that is taken, and then the old name removed. Another process that takes the name in between never
    // loses its file, and nothing is ever copied.
    NoReplaceResult renameWithoutReplacing (const juce::File& source, const juce::File& destination);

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
}
