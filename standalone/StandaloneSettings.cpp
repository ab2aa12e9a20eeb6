/*
 * Builds the options that place the settings file and opens it as a SettingsFile, or as settings
 * kept in memory when that name holds something else.
 */
#include "standalone/StandaloneSettings.h"

#include "platform/FileKind.h"
#include "standalone/SettingsFile.h"

juce::PropertiesFile::Options StandaloneSettings::fileOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = JucePlugin_Name;
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
    options.folderName = "~/.config";
    return options;
}

std::unique_ptr<juce::PropertySet> StandaloneSettings::open (const juce::PropertiesFile::Options& options)
{
    const auto file = options.getDefaultFile();
    // A missing file also gets a SettingsFile; saveWhole creates its folder and the file.
    if (! file.exists() || Platform::isRegularFileOrLinkToOne (file))
        return std::make_unique<SettingsFile> (options);

    juce::Logger::writeToLog ("Settings file " + file.getFullPathName()
                              + " is not a regular file: passed over, settings are kept for this session only");
    return std::make_unique<juce::PropertySet>();
}
