/*
 * Checks that the product data folder is taken from XDG_DATA_HOME and otherwise from HOME under
 * .local/share. It also checks that the physical memory size comes from the system unless a test
 * reader replaces it.
 */
#include "platform/AppDataFolder.h"
#include "platform/PhysicalMemory.h"
#include "support/ScopedEnvironment.h"

#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    using testing_support::ScopedEnvironment;
}

TEST (AppDataFolderTest, FollowsTheDataHomeElseTheHomeFolder)
{
    {
        ScopedEnvironment dataHome ("XDG_DATA_HOME", "/tmp/ambrel-data-home");
        EXPECT_EQ (Platform::productDataFolder().getFullPathName(), "/tmp/ambrel-data-home/Ambrel");
    }
    {
        // A relative XDG_DATA_HOME is passed over, so the folder falls back to HOME.
        ScopedEnvironment dataHome ("XDG_DATA_HOME", "relative/ignored");
        ScopedEnvironment home ("HOME", "/tmp/ambrel-home");
        EXPECT_EQ (Platform::productDataFolder().getFullPathName(), "/tmp/ambrel-home/.local/share/Ambrel");
    }
}

TEST (PhysicalMemoryTest, ReadsTheSystemUnlessReplaced)
{
    EXPECT_GT (Platform::totalPhysicalMemoryBytes(), 64ull * 1024 * 1024);
    Platform::setPhysicalMemoryReaderForTests ([] { return std::uint64_t { 1234 }; });
    EXPECT_EQ (Platform::totalPhysicalMemoryBytes(), 1234u);
    Platform::setPhysicalMemoryReaderForTests ({});
    EXPECT_GT (Platform::totalPhysicalMemoryBytes(), 1234u);
}
