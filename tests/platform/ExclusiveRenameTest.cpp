// Moves and renames that several processes may make onto one name at once: none may replace a file
// another put there, and none may leave an empty file where a file was missing.
#include "platform/ExclusiveRename.h"
#include "platform/FileKind.h"
#include "platform/WholeFileWrite.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

TEST (ExclusiveRename, NeverReplacesAndNeverMakesAFileFromNothing)
{
    TempFolder folder ("ambrel-exclusive-rename");
    const auto source = folder.child ("a"), taken = folder.child ("b"), free = folder.child ("c");
    ASSERT_TRUE (source.replaceWithText ("a"));
    ASSERT_TRUE (taken.replaceWithText ("b"));

    const auto ontoTaken = Platform::renameWithoutReplacing (source, taken);
    EXPECT_FALSE (ontoTaken.wasOk());
    EXPECT_TRUE (ontoTaken.nameTaken);
    EXPECT_EQ (source.loadFileAsString(), "a");
    EXPECT_EQ (taken.loadFileAsString(), "b");

    // A source another process moved away a moment before: a failure, and no file under the new name.
    const auto fromNothing = Platform::renameWithoutReplacing (folder.child ("gone"), free);
    EXPECT_FALSE (fromNothing.wasOk());
    EXPECT_FALSE (fromNothing.nameTaken);
    EXPECT_FALSE (Platform::identityOf (free).has_value());

    const auto linked = Platform::linkWithoutReplacing (source, taken);
    EXPECT_TRUE (linked.nameTaken);
    EXPECT_EQ (taken.loadFileAsString(), "b");

    ASSERT_TRUE (Platform::renameWithoutReplacing (source, free).wasOk());
    EXPECT_FALSE (source.exists());
    EXPECT_EQ (free.loadFileAsString(), "a");
}

// Four writers offer their files to the same few names at once, as four processes saving into one
// folder do: each file ends under a name of its own, whole.
TEST (ExclusiveRename, WritersRacingForNamesEachKeepTheirOwn)
{
    TempFolder folder ("ambrel-racing-names");
    constexpr int writers = 4, filesEach = 50, names = 5;
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back ([&, w] {
            for (int i = 0; i < filesEach; ++i)
            {
                const auto text = juce::String (w) + "/" + juce::String (i);
                Platform::StagedFile staged (folder.child ("x"), text.toRawUTF8(), text.getNumBytesAsUTF8());
                for (int n = 0;; ++n)
                    if (! staged.takeName (folder.child ("name " + juce::String (n % names) + " " + juce::String (n / names)))
                              .nameTaken)
                        break;
            }
        });
    for (auto& thread : threads)
        thread.join();

    const auto files = folder.get().findChildFiles (juce::File::findFiles, false, "*");
    std::set<juce::String> texts;
    for (const auto& file : files)
        texts.insert (file.loadFileAsString());
    EXPECT_EQ (files.size(), writers * filesEach);
    EXPECT_EQ (texts.size(), (size_t) (writers * filesEach));
    EXPECT_EQ (texts.count (""), 0u);
}

// A file system with neither no-replace renames nor hard links (FUSE exFAT, FAT): the rename changes
// nothing and says so, so that a caller holding a lock can make the plain rename, which never takes a
// name that is held.
TEST (ExclusiveRename, WithoutNoReplaceRenamesAndLinksNothingMovesAndItIsSaid)
{
    TempFolder folder ("ambrel-no-exclusive-steps");
    const auto source = folder.child ("a"), taken = folder.child ("b"), free = folder.child ("c");
    ASSERT_TRUE (source.replaceWithText ("a"));
    ASSERT_TRUE (taken.replaceWithText ("b"));

    Platform::setExclusiveStepsUnsupportedForTests (true);
    const auto renamed = Platform::renameWithoutReplacing (source, free);
    const auto linked = Platform::linkWithoutReplacing (source, free);
    Platform::setExclusiveStepsUnsupportedForTests (false);
    EXPECT_TRUE (renamed.exclusiveStepsUnsupported);
    EXPECT_FALSE (renamed.nameTaken);
    EXPECT_TRUE (linked.linksUnsupported);
    EXPECT_TRUE (source.existsAsFile());
    EXPECT_FALSE (free.exists());

    const auto ontoTaken = Platform::renameIfFree (source, taken);
    EXPECT_TRUE (ontoTaken.nameTaken);
    EXPECT_EQ (taken.loadFileAsString(), "b");
    ASSERT_TRUE (Platform::renameIfFree (source, free).wasOk());
    EXPECT_EQ (free.loadFileAsString(), "a");
}
