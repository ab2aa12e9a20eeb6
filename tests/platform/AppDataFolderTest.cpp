#include "platform/AppDataFolder.h"
#include "platform/PhysicalMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    // Sets an environment variable for one scope and puts the old value back.
    class ScopedEnvironment
    {
    public:
        ScopedEnvironment (const char* name, const char* value) : name (name)
        {
            if (const auto* old = std::getenv (name))
                previous = old;
            hadValue = std::getenv (name) != nullptr;
            if (value != nullptr)
                setenv (name, value, 1);
            else
                unsetenv (name);
        }

        ~ScopedEnvironment()
        {
            if (hadValue)
                setenv (name, previous.c_str(), 1);
            else
                unsetenv (name);
        }

    private:
        const char* name;
        std::string previous;
        bool hadValue = false;
    };
}

TEST (AppDataFolderTest, FollowsTheDataHomeElseTheHomeFolder)
{
    {
        ScopedEnvironment dataHome ("XDG_DATA_HOME", "/tmp/ambrel-data-home");
        EXPECT_EQ (Platform::productDataFolder().getFullPathName(), "/tmp/ambrel-data-home/Ambrel");
    }
    {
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
