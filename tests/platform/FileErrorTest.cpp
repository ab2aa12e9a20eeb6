#include "platform/FileError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <utility>

// The words a dialog shows for what the system said: a refusal of the file system is no missing permission.
TEST (FileFailure, NamesWhatTheSystemSaid)
{
    const std::pair<int, const char*> cases[] {
        { EACCES, "permission denied" },
        { EPERM, "the file system does not allow this" },
        { ENOSPC, "the disk is full" },
        { EROFS, "the disk is read-only" },
        { ENOENT, "no such file or directory" },
    };
    for (const auto& [error, words] : cases)
        EXPECT_EQ (Platform::fileFailure (error).getErrorMessage(), words) << error;
}
