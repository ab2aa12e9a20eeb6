#pragma once

#include <juce_core/juce_core.h>

namespace Platform
{
    // Whether a symbolic link at the file's own name is read through. Links inside content from the
    // world are not followed; a file in the user's own folders may be a link to a regular file.
    enum class LinkRule { refused, followedToRegularFile };

    enum class FileReadOutcome { read, missing, notRegularFile, tooLarge, unreadable };

    // Reads a whole regular file of at most maxBytes into bytes (left empty unless the outcome is read).
    // Never waits on what it finds: the file is opened without blocking and judged by what was opened,
    // so a FIFO, device, socket or folder under the name, even one put there after any earlier look, is
    // refused before a byte is read, and no more than maxBytes + 1 bytes are read from anything.
    FileReadOutcome readRegularFile (const juce::File& file, juce::int64 maxBytes, LinkRule links, juce::MemoryBlock& bytes);

    // The one way a file that the user did not pick by hand is read: a regular file of at most maxBytes,
    // as text, through readRegularFile. A link at the file's name is refused unless the rule says
    // otherwise. A FIFO, device, socket, folder, missing file or a file over the cap gives false and
    // leaves text empty; each but the missing one is passed over with a log line.
    bool readTextFile (const juce::File& file, juce::int64 maxBytes, juce::String& text, LinkRule links = LinkRule::refused);

    // True when both are regular files (links not followed) of the same length and the same bytes.
    bool haveSameBytes (const juce::File& first, const juce::File& second);
}
