#pragma once

#include <juce_core/juce_core.h>

// An uncompressed tar archive ends with two blocks of zeros. Cut where one entry ends and the next
// begins, it still lists and unpacks without an error, as a pack of fewer files: the missing end is
// the only sign that the transfer stopped early. Compressed archives, zip and 7z carry their own
// checks, which bsdtar reads.
namespace TarArchiveEnd
{
    // True for a tar archive (the ustar magic in its first header) whose length is not whole blocks
    // or whose last two blocks are not zeros; false for every other file.
    bool isMissing (const juce::File& archive);
}
