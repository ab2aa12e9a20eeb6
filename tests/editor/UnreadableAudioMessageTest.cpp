#include "editor/UnreadableAudioMessage.h"

#include <gtest/gtest.h>

// A kit import that passed files over says why, with counts only when the reasons differ.
TEST (UnreadableAudioMessageTest, SkippedDrumFilesSayWhy)
{
    const struct
    {
        int skipped, notAudio;
        const char* reason;
    } cases[] {
        { 0, 0, "" },
        { 1, 1, ": could not be read as audio" },
        { 3, 3, ": could not be read as audio" },
        { 1, 0, ": its name matched no free pad" },
        { 2, 0, ": their names matched no free pad" },
        { 3, 2, ": 2 could not be read as audio, 1 matched no free pad" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (skippedDrumFilesReason (c.skipped, c.notAudio), c.reason) << c.skipped << " " << c.notAudio;
}
