#include "platform/WholeFileWrite.h"
#include "standalone/SettingsFile.h"
#include "standalone/StandaloneSettings.h"
#include "support/SmallVolume.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    // A setup record as the framework's window stores it: XML inside a value.
    constexpr const char* audioSetup = "<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"Studio\" audioDeviceRate=\"48000.0\"/>";

    juce::PropertiesFile::Options optionsIn (const juce::File& folder)
    {
        auto options = StandaloneSettings::fileOptions();
        options.folderName = folder.getFullPathName();
        return options;
    }

    // What the framework's own loader reads from the file.
    juce::StringPairArray valuesReadBack (const juce::PropertiesFile::Options& options)
    {
        auto framework = options;
        framework.doNotSave = true;
        return juce::PropertiesFile (framework).getAllProperties();
    }
}

// A file the framework wrote is read whole (XML values too), a whole save is read back by the
// framework's loader, a link to the file stays a link, and what changed after the last save is not
// written when the object goes.
TEST (SettingsFileTest, AWholeSaveIsReadByTheFrameworkAndNothingElseIsWritten)
{
    const TempFolder folder ("ambrel-settings");
    const auto options = optionsIn (folder.get());
    const auto target = folder.child ("dotfiles/Ambrel.settings");
    {
        juce::PropertiesFile framework (target, options);
        framework.setValue ("audioSetup", audioSetup);
        framework.setValue ("windowX", 40);
    }
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), options.getDefaultFile().getFullPathName().toRawUTF8()), 0);
    {
        SettingsFile settings (options);
        EXPECT_EQ (settings.getXmlValue ("audioSetup")->getStringAttribute ("audioOutputDeviceName"), "Studio");
        settings.setValue ("filterState", "saved");
        ASSERT_TRUE (settings.saveWhole().wasOk());
        settings.setValue ("filterState", "changed after the save");
    }
    const auto values = valuesReadBack (options);
    EXPECT_EQ (values["filterState"], "saved");
    EXPECT_EQ (values["windowX"], "40");
    EXPECT_EQ (juce::parseXML (values["audioSetup"])->getStringAttribute ("audioDeviceRate"), "48000.0");
    EXPECT_TRUE (options.getDefaultFile().isSymbolicLink());
    EXPECT_TRUE (target.existsAsFile());
}

// On a full volume the save fails with the reason and the old file stays as it was, also after the
// object goes; with room again the save succeeds.
TEST (SettingsFileTest, AFullVolumeLeavesTheSettingsFileWhole)
{
    const TempFolder folder ("ambrel-settings");
    testing_support::SmallVolume volume (folder.child ("config"), "1m");
    if (! volume.isMounted())
        GTEST_SKIP() << volume.skipReason();
    const auto options = optionsIn (folder.child ("config"));
    const auto file = options.getDefaultFile();
    {
        SettingsFile settings (options);
        settings.setValue ("filterState", "the evening");
        ASSERT_TRUE (settings.saveWhole().wasOk());
    }
    juce::MemoryBlock before;
    ASSERT_TRUE (file.loadFileAsData (before));

    volume.leaveFree (4096);
    const auto largerThanTheRoomLeft = juce::String::repeatedString ("0123456789abcdef", 1024);
    {
        SettingsFile settings (options);
        settings.setValue ("filterState", largerThanTheRoomLeft);
        EXPECT_EQ (settings.saveWhole().getErrorMessage(), "the disk is full");
    }
    juce::MemoryBlock after;
    ASSERT_TRUE (file.loadFileAsData (after));
    EXPECT_EQ (after, before);
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*.tmp"), 0);

    volume.makeRoom ("1m");
    SettingsFile settings (options);
    settings.setValue ("filterState", largerThanTheRoomLeft);
    ASSERT_TRUE (settings.saveWhole().wasOk());
    EXPECT_EQ (valuesReadBack (options)["filterState"], largerThanTheRoomLeft);
}

// A save killed mid-write leaves its temporary file, named after the settings file, in a folder every
// program's settings share; the next start removes it, and nothing of another program's.
TEST (SettingsFileTest, WhatAKilledSaveLeftIsGoneAtTheNextStart)
{
    const TempFolder folder ("ambrel-settings");
    const auto options = optionsIn (folder.get());
    {
        SettingsFile settings (options);
        settings.setValue ("filterState", "saved");
        ASSERT_TRUE (settings.saveWhole().wasOk());
    }
    const auto othersTemporary = folder.child (".other.settings.5fe2c01a.tmp");
    ASSERT_TRUE (othersTemporary.replaceWithText ("another program's"));

    const auto child = ::fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        Platform::setWriteCallForTests ([] (int, const void*, size_t) -> ssize_t {
            ::raise (SIGKILL);
            return -1;
        });
        SettingsFile settings (options);
        settings.setValue ("filterState", "killed while saved");
        settings.saveWhole();
        ::_exit (0);
    }
    int status = 0;
    ASSERT_EQ (::waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGKILL);
    const auto left = folder.get().findChildFiles (juce::File::findFiles, false, "." + options.getDefaultFile().getFileName() + ".*.tmp");
    ASSERT_EQ (left.size(), 1);

    const SettingsFile nextStart (options);
    EXPECT_FALSE (left[0].exists());
    EXPECT_TRUE (othersTemporary.existsAsFile());
    EXPECT_EQ (valuesReadBack (options)["filterState"], "saved");
}
