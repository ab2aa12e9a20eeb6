#include "presets/ApiKeyFile.h"

#include "content/ContentFiles.h"
#include "platform/AppDataFolder.h"
#include "presets/ControlCharacters.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{
    // mkstemp creates the file with mode 0600, so the key is never readable by others, not even for
    // the moment between writing and renaming.
    bool writePrivately (const juce::File& target, const juce::String& text)
    {
        auto pattern = (target.getFullPathName() + ".XXXXXX").toStdString();
        const int descriptor = ::mkstemp (pattern.data());
        if (descriptor < 0)
            return false;

        const auto* bytes = text.toRawUTF8();
        const auto length = text.getNumBytesAsUTF8();
        const bool written = ::write (descriptor, bytes, length) == (ssize_t) length;
        const bool closed = ::close (descriptor) == 0;
        if (written && closed && std::rename (pattern.c_str(), target.getFullPathName().toRawUTF8()) == 0)
            return true;

        ::unlink (pattern.c_str());
        return false;
    }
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
    if (! ContentFiles::readTextFile (getApiKeyFile(), maximumFileBytes, text))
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
    return file.getParentDirectory().createDirectory() && writePrivately (file, trimmed);
}
