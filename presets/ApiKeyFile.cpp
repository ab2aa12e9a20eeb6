/*
 * Keeps the key in one file in the product data folder. Saving trims the key, refuses one that is
 * blank or holds a control character, makes the folder and writes the whole file owner-only.
 * Loading reads at most maximumFileBytes and applies the same trim and test, so a file changed
 * outside saveApiKey is held to the same rules.
 */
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
    // Expects an already trimmed text: an untrimmed " key\n" fails here because of its line break.
    return trimmedKey.isNotEmpty() && ! ControlCharacters::containsAny (trimmedKey);
}

juce::String ApiKeyFile::loadApiKey()
{
    juce::String text;
    // A failed read, or a file past maximumFileBytes, gives an empty key, which run() reports as
    // NO_KEY.
    if (! Platform::readTextFile (getApiKeyFile(), maximumFileBytes, text))
        return {};

    const auto key = text.trim();
    return isAcceptableKey (key) ? key : juce::String();
}

juce::Result ApiKeyFile::saveApiKey (const juce::String& key)
{
    const auto trimmed = key.trim();
    // Tested on its own, apart from isAcceptableKey, so that the reason given names a blank key.
    if (trimmed.isEmpty())
        return juce::Result::fail ("it is blank");
    if (! isAcceptableKey (trimmed))
        return juce::Result::fail ("it holds a control character");

    const auto file = getApiKeyFile();
    // Returns before any write when the folder cannot be made, so an existing file stays as it
    // was.
    if (const auto folder = file.getParentDirectory().createDirectory(); folder.failed())
        return juce::Result::fail ("the folder " + file.getParentDirectory().getFullPathName() + " could not be made: "
                                   + folder.getErrorMessage());
    return Platform::writeWholeFile (file, trimmed, ownerOnly);
}
