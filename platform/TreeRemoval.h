#pragma once

#include <juce_core/juce_core.h>

namespace Platform
{
    // Removes what lies at the path: a file or link itself, or a folder with everything below it at any
    // depth. Folders are walked through descriptors (no path grows with the depth) and made writable by
    // their owner first, so folders an archive made read-only go too; links are never followed. True
    // when nothing is left at the path.
    bool removeTree (const juce::File& path);

    // Removes every entry below the folder that is neither a regular file nor a folder, by the kind the
    // entry itself has (links, FIFOs, sockets, block and character devices), so nothing that reads the
    // folder later is led outside it or blocked. A folder the entry lies in is made writable for the
    // removal and given back its mode. False when one could not be removed or the folder nests deeper
    // than maxDepth below the start, which it then leaves unread.
    bool removeSpecialEntries (const juce::File& folder, int maxDepth);
}
