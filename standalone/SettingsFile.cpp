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
    const auto written = Platform::writeWholeFile (target, createXml (fileTag)->toString());
    if (written.wasOk())
        setNeedsToBeSaved (false);
    return written;
}
