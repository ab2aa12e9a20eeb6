// Every file in the data folder is written through one temporary file beside it; what the folder shows
// during and after the write decides whether another process could list it or a long name could fail.
#include "platform/WholeFileWrite.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    juce::StringArray entriesOf (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (file.getFileName());
        names.sort (false);
        return names;
    }
}

TEST (WholeFileWrite, TheTemporaryFileIsHiddenShortNoPresetAndGoneAfterwards)
{
    TempFolder folder ("ambrel-whole-write");
    // A name near the file systems' limit of 255 bytes: the temporary name must not grow from it.
    const auto target = folder.child (juce::String::repeatedString (juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")), 125) + ".xml");
    ASSERT_TRUE (Platform::writeWholeFile (target, juce::String ("old")));

    const struct { const char* name; bool fails; } cases[] { { "written", false }, { "disk full", true } };
    for (const auto& c : cases)
    {
        juce::StringArray seenDuringWrite;
        Platform::setWriteCallForTests ([&] (int descriptor, const void* data, size_t size) -> ssize_t
        {
            seenDuringWrite = entriesOf (folder.get());
            errno = ENOSPC;
            return c.fails ? -1 : ::write (descriptor, data, size);
        });
        const auto before = target.loadFileAsString();
        const auto result = Platform::writeWholeFile (target, juce::String (c.name));
        Platform::setWriteCallForTests ({});

        EXPECT_EQ (result.wasOk(), ! c.fails) << c.name;
        ASSERT_EQ (seenDuringWrite.size(), 2) << c.name;
        const auto temporary = seenDuringWrite[seenDuringWrite[0] == target.getFileName() ? 1 : 0];
        EXPECT_TRUE (temporary.startsWith (".") && temporary.endsWith (".tmp") && temporary.length() <= 16) << temporary;
        EXPECT_EQ (entriesOf (folder.get()), juce::StringArray (target.getFileName())) << c.name;
        EXPECT_EQ (target.loadFileAsString(), c.fails ? before : juce::String (c.name));
    }
}

TEST (WholeFileWrite, AStartRemovesTheTemporaryFilesOfKilledWritersOnly)
{
    TempFolder folder ("ambrel-abandoned-writes");
    // What a writer killed mid-way leaves, beside files of the folder's own that look alike.
    const juce::StringArray abandoned { ".0.tmp", ".d938874a.tmp" };
    const juce::StringArray kept { ".factory_v50", ".folder.lock", ".D938874A.tmp", ".d938874a.tmp.xml", "Mine.xml" };
    for (const auto& name : abandoned)
        ASSERT_TRUE (folder.child (name).replaceWithText ("cut sh"));
    for (const auto& name : kept)
        ASSERT_TRUE (folder.child (name).replaceWithText ("kept"));

    // A sweep while a write runs leaves that write's temporary file alone.
    const auto target = folder.child ("Written.xml");
    Platform::setWriteCallForTests ([&] (int descriptor, const void* data, size_t size)
    {
        Platform::removeAbandonedTemporaryFiles (folder.get());
        return ::write (descriptor, data, size);
    });
    const auto written = Platform::writeWholeFile (target, juce::String ("whole"));
    Platform::setWriteCallForTests ({});

    EXPECT_TRUE (written) << written.getErrorMessage();
    EXPECT_EQ (target.loadFileAsString(), "whole");
    auto expected = kept;
    expected.add (target.getFileName());
    expected.sort (false);
    EXPECT_EQ (entriesOf (folder.get()), expected);
}

// A start's sweep that begins while a writer has created its temporary file and not yet locked it (a
// loaded machine widens that moment) leaves the file to its writer.
TEST (WholeFileWrite, ASweepNeverTakesAFileBetweenItsCreationAndItsLock)
{
    TempFolder folder ("ambrel-sweep-at-creation");
    const auto target = folder.child ("Written.xml");
    std::thread sweep;
    Platform::setCreatedCallForTests ([&] {
        sweep = std::thread ([&] { Platform::removeAbandonedTemporaryFiles (folder.get()); });
        juce::Thread::sleep (50);
    });
    const auto written = Platform::writeWholeFile (target, juce::String ("whole"));
    Platform::setCreatedCallForTests ({});
    sweep.join();

    EXPECT_TRUE (written) << written.getErrorMessage();
    EXPECT_EQ (target.loadFileAsString(), "whole");
}

// A write into a folder other programs share names its temporary file after its target, and the sweep
// of that target takes only what a killed write of it left: no other program's file, no hidden
// temporary file of the data folder's kind, no live write's.
TEST (WholeFileWrite, TemporaryFilesNamedAfterTheirTargetAreSweptByThatTargetOnly)
{
    TempFolder folder ("ambrel-named-temporary");
    const auto target = folder.child ("Ambrel.settings");
    const juce::StringArray abandoned { ".Ambrel.settings.0.tmp", ".Ambrel.settings.5fe2c01a.tmp" };
    const juce::StringArray kept { ".other.settings.5fe2c01a.tmp", ".5fe2c01a.tmp", ".Ambrel.settings.5FE2C01A.tmp",
                                   ".Ambrel.settings.tmp", "Ambrel.settings.5fe2c01a.tmp" };
    for (const auto& name : abandoned)
        ASSERT_TRUE (folder.child (name).replaceWithText ("cut sh"));
    for (const auto& name : kept)
        ASSERT_TRUE (folder.child (name).replaceWithText ("kept"));

    juce::StringArray seenDuringWrite;
    Platform::setWriteCallForTests ([&] (int descriptor, const void* data, size_t size) {
        Platform::removeAbandonedTemporaryFilesOf (target);
        seenDuringWrite = entriesOf (folder.get());
        return ::write (descriptor, data, size);
    });
    const auto written = Platform::writeWholeFile (target, juce::String ("whole"), 0644, Platform::TemporaryName::afterTarget);
    Platform::setWriteCallForTests ({});

    EXPECT_TRUE (written) << written.getErrorMessage();
    auto expected = kept;
    expected.add (target.getFileName());
    expected.sort (false);
    EXPECT_EQ (entriesOf (folder.get()), expected);
    for (const auto& name : kept)
        seenDuringWrite.removeString (name);
    ASSERT_EQ (seenDuringWrite.size(), 1);
    EXPECT_TRUE (seenDuringWrite[0].startsWith (".Ambrel.settings.") && seenDuringWrite[0].endsWith (".tmp")) << seenDuringWrite[0];
}
