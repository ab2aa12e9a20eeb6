#include "platform/FolderWalk.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

// An import the user quits stops its walk at the next folder: one asked to stop before it starts reads
// nothing and says it stopped; the same walk left alone reads every folder.
TEST (FolderWalkTest, AWalkAskedToStopReadsNoFurtherFolder)
{
    TempFolder root ("ambrel-walk");
    for (const auto* path : { "one.wav", "a/two.wav", "a/b/three.wav" })
    {
        root.child (path).getParentDirectory().createDirectory();
        ASSERT_TRUE (root.child (path).replaceWithText ("x"));
    }
    const Platform::FolderWalk walk (16, 1000);

    std::atomic<bool> stopRequested { false };
    const auto whole = walk.walk (root.get(), "*.wav", true, &stopRequested);
    EXPECT_EQ (whole.files.size(), 3);
    EXPECT_FALSE (whole.stopped);

    stopRequested = true;
    const auto stopped = walk.walk (root.get(), "*.wav", true, &stopRequested);
    EXPECT_TRUE (stopped.files.isEmpty());
    EXPECT_TRUE (stopped.folders.isEmpty());
    EXPECT_TRUE (stopped.stopped);
}
