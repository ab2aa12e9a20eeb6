#include "standalone/StandaloneSettings.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <functional>
#include <future>

namespace
{
    bool makeSocket (const juce::File& file)
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const auto path = file.getFullPathName();
        if ((size_t) path.getNumBytesAsUTF8() >= sizeof (address.sun_path))
            return false;
        std::strcpy (address.sun_path, path.toRawUTF8());
        const int socket = ::socket (AF_UNIX, SOCK_STREAM, 0);
        const bool bound = socket >= 0 && ::bind (socket, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0;
        if (socket >= 0)
            ::close (socket);
        return bound;
    }

    // A reader blocked in the open of the FIFO is let go by a writer, so a fault fails the test
    // instead of hanging it.
    void releaseReaderOf (const juce::File& fifo)
    {
        const int writer = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close (writer);
    }
}

// Only a regular file (or a link to one) is read as the settings file; what else holds its name is
// passed over at once, and the settings live in memory.
TEST (StandaloneSettingsTest, OnlyARegularFileIsReadAsTheSettingsFile)
{
    const TempFolder folder ("ambrel-settings");
    auto options = StandaloneSettings::fileOptions();
    options.folderName = folder.get().getFullPathName();
    const auto file = options.getDefaultFile();
    const auto kept = folder.child ("kept.settings");

    // A settings file of the framework's form, saved when the object goes.
    const auto writeSettings = [&options] (const juce::File& at)
    {
        juce::PropertiesFile (at, options).setValue ("lastStateFile", "/a");
        return at.existsAsFile();
    };
    const struct
    {
        const char* what;
        std::function<bool()> make;
        bool readsTheFile;
    } cases[] {
        { "missing", [] { return true; }, true },
        { "a regular file", [&] { return writeSettings (file); }, true },
        { "a link to a regular file",
          [&] { return writeSettings (kept) && ::symlink (kept.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) == 0; },
          true },
        { "a FIFO", [&] { return ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0; }, false },
        { "a socket", [&] { return makeSocket (file); }, false },
        { "a link to a device", [&] { return ::symlink ("/dev/zero", file.getFullPathName().toRawUTF8()) == 0; }, false },
        { "a folder", [&] { return file.createDirectory().wasOk(); }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (c.make());
        auto opening = std::async (std::launch::async, [&options] { return StandaloneSettings::open (options); });
        if (opening.wait_for (std::chrono::seconds (10)) != std::future_status::ready)
        {
            ADD_FAILURE() << "blocked opening the settings";
            releaseReaderOf (file);
        }
        const auto settings = opening.get();
        auto* settingsFile = dynamic_cast<juce::PropertiesFile*> (settings.get());
        EXPECT_EQ (settingsFile != nullptr, c.readsTheFile);
        const auto expected = c.readsTheFile && file.exists() ? "/a" : "";
        EXPECT_EQ (settings->getValue ("lastStateFile"), expected);

        settings->setValue ("lastStateFile", "/b");
        if (settingsFile != nullptr)
        {
            EXPECT_TRUE (settingsFile->saveIfNeeded());
        }
        if (::unlink (file.getFullPathName().toRawUTF8()) != 0)
            file.deleteRecursively();
        kept.deleteFile();
    }
}
