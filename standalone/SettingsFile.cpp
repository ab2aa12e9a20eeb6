#include "standalone/SettingsFile.h"

#include "platform/WholeFileWrite.h"

namespace
{
    // The framework's settings file tag: a file written here is read by its loader, and the other way round.
    constexpr const char* fileTag = "PROPERTIES";

    juce::PropertiesFile::Options withoutAutomaticSaving (juce::PropertiesFile::Options options)
    {
        options.millisecondsBeforeSaving = -1;
        return options;
    }
}

SettingsFile::SettingsFile (const juce::PropertiesFile::Options& fileOptions)
    : juce::PropertiesFile (withoutAutomaticSaving (fileOptions))
{
    // The folder is shared with every other program's settings: only what a killed save of this file
    // left goes.
    Platform::removeAbandonedTemporaryFilesOf (getFile());
}

SettingsFile::~SettingsFile()
{
    // The base class would write what changed since the last save through the framework's writer.
    setNeedsToBeSaved (false);
}

juce::Result SettingsFile::saveWhole()
{
    const auto target = getFile().getLinkedTarget();
    if (const auto folder = target.getParentDirectory().createDirectory(); folder.failed())
        return folder;
    const auto written = Platform::writeWholeFile (target, createXml (fileTag)->toString(), 0644, Platform::TemporaryName::afterTarget);
    if (written.wasOk())
        setNeedsToBeSaved (false);
    return written;
}
