#include "presets/ApiKeyFile.h"

#include "platform/AppDataFolder.h"
#include "platform/RegularFileRead.h"
#include "platform/WholeFileWrite.h"
#include "presets/ControlCharacters.h"

namespace
{
    // Created with mode 0600, so the key is never readable by others, not even before the rename.
    constexpr mode_t ownerOnly = 0600;
}

juce::File ApiKeyFile::getApiKeyFile()
{
    return Platform::productDataFolder().getChildFile (fileName);
}

bool ApiKeyFile::isAcceptableKey (const juce::String& trimmedKey)
{
    return trimmedKey.isNotEmpty() && ! ControlCharacters::containsAny (trimmedKey);
}

juce::String ApiKeyFile::loadApiKey()
{
    juce::String text;
    if (! Platform::readTextFile (getApiKeyFile(), maximumFileBytes, text))
        return {};

    const auto key = text.trim();
    return isAcceptableKey (key) ? key : juce::String();
}

bool ApiKeyFile::saveApiKey (const juce::String& key)
{
    const auto trimmed = key.trim();
    if (! isAcceptableKey (trimmed))
        return false;

    const auto file = getApiKeyFile();
    return file.getParentDirectory().createDirectory() && Platform::writeWholeFile (file, trimmed, ownerOnly).wasOk();
}
