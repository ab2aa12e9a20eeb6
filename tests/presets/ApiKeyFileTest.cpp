/*
 * Tests where the API key file lives, and how saving and loading it work. Each test points
 * XDG_DATA_HOME at an empty temporary folder. The tests save through ApiKeyFile, then check the
 * bytes, the permission bits and the folder's contents directly. writeRaw puts text in the file
 * without passing through the saver, so the loader can be given content the saver would refuse.
 */
#include "platform/WholeFileWrite.h"
#include "presets/ApiKeyFile.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace
{
    // Every test gets a data home of its own, so the key file starts missing.
    class ApiKeyFileTest : public ::testing::Test
    {
    protected:
        // Members are built in the order they are declared, so this folder exists before the
        // environment below reads its path.
        TempFolder dataHome { "ambrel-key" };
        testing_support::ScopedEnvironment environment { "XDG_DATA_HOME", dataHome.get().getFullPathName().toRawUTF8() };

        static juce::File keyFile() { return ApiKeyFile::getApiKeyFile(); }

        // Returns only the nine rwx bits, or -1 when stat fails, so a missing file never compares
        // equal to 0600.
        static int permissions (const juce::File& file)
        {
            struct stat info {};
            return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 0777) : -1;
        }

        static void writeRaw (const juce::String& text)
        {
            // The data home starts empty, so the product folder has to be created before the file
            // can be written.
            keyFile().getParentDirectory().createDirectory();
            ASSERT_TRUE (keyFile().replaceWithText (text, false, false, nullptr));
        }
    };
}

TEST_F (ApiKeyFileTest, LivesInTheProductFolder)
{
    EXPECT_EQ (keyFile(), dataHome.get().getChildFile ("Ambrel/api_key.txt"));
}

TEST_F (ApiKeyFileTest, StoresTheTrimmedKeyForItsOwnerOnly)
{
    ASSERT_TRUE (ApiKeyFile::saveApiKey ("  k \n"));
    EXPECT_EQ (keyFile().loadFileAsString(), "k");
    EXPECT_EQ (permissions (keyFile()), 0600);
    EXPECT_EQ (ApiKeyFile::loadApiKey(), "k");

    // A key file that someone made readable by others is replaced, not rewritten in place.
    ASSERT_TRUE (::chmod (keyFile().getFullPathName().toRawUTF8(), 0644) == 0);
    ASSERT_TRUE (ApiKeyFile::saveApiKey ("sk-second"));
    EXPECT_EQ (keyFile().loadFileAsString(), "sk-second");
    EXPECT_EQ (permissions (keyFile()), 0600);
    // A single entry shows the replacement left no temporary or backup file next to the key.
    EXPECT_EQ (keyFile().getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (ApiKeyFileTest, RefusesKeysThatAreBlankOrHoldControlCharacters)
{
    ASSERT_TRUE (ApiKeyFile::saveApiKey ("sk-kept"));
    // The last two entries put non-whitespace control characters, codes 7 and 0x85, into an
    // otherwise valid key.
    const juce::String refused[] = { "", "   \n\t ", "sk-a\nX-Other: b", "sk-a\rb", "sk-a\tb",
                                     juce::String ("sk-a") + juce::String::charToString (7) + "b",
                                     juce::String ("sk-a") + juce::String::charToString (0x85) + "b" };
    for (const auto& key : refused)
    {
        SCOPED_TRACE (key.replace ("\n", "\\n").toStdString());
        EXPECT_FALSE (ApiKeyFile::saveApiKey (key));
        // A refused key must leave the earlier key on disk untouched.
        EXPECT_EQ (keyFile().loadFileAsString(), "sk-kept");
    }
}

// The dialog shows the reason after "API key not saved: ", so each refusal names its own.
TEST_F (ApiKeyFileTest, AKeyNotSavedSaysWhy)
{
    ASSERT_TRUE (ApiKeyFile::saveApiKey ("sk-kept"));
    EXPECT_EQ (ApiKeyFile::saveApiKey ("sk-a\tb").getErrorMessage(), "it holds a control character");

    // Every write fails with ENOSPC, and the saver turns that errno into the message checked
    // below.
    Platform::setWriteCallForTests ([] (int, const void*, size_t) -> ssize_t { errno = ENOSPC; return -1; });
    const auto full = ApiKeyFile::saveApiKey ("sk-new");
    // The real write call is put back before any check runs, so a failing check cannot leave later
    // tests on a full disk.
    Platform::setWriteCallForTests ({});
    EXPECT_EQ (full.getErrorMessage(), "the disk is full");
    EXPECT_EQ (keyFile().loadFileAsString(), "sk-kept");
}

TEST_F (ApiKeyFileTest, ReadsTheTrimmedKeyOrNothing)
{
    struct Case
    {
        const char* what;
        juce::String fileText; // written as it stands
        juce::String key;
    };
    // A 5000-character file comes back empty rather than cut short.
    const Case cases[] = {
        { "spaces and line ends around", "  sk-ant \r\n", "sk-ant" },
        { "only white space", " \n\n  \t", "" },
        { "empty", "", "" },
        { "a line break inside", "sk-a\nX-Injected: 1", "" },
        { "larger than any key", juce::String::repeatedString ("k", 5000), "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        writeRaw (c.fileText);
        EXPECT_EQ (ApiKeyFile::loadApiKey(), c.key);
    }

    ASSERT_TRUE (keyFile().deleteFile());
    EXPECT_EQ (ApiKeyFile::loadApiKey(), "");
    ASSERT_TRUE (keyFile().createDirectory());
    EXPECT_EQ (ApiKeyFile::loadApiKey(), "");
    ASSERT_TRUE (keyFile().deleteFile());
    // A FIFO at the key path with no writer: the test only finishes if loading returns instead of
    // waiting for data.
    ASSERT_EQ (::mkfifo (keyFile().getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (ApiKeyFile::loadApiKey(), "");
}
