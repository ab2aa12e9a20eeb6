#pragma once

#include <juce_core/juce_core.h>

// The user's key for the language-model service: "api_key.txt" in the product folder, the key alone,
// trimmed, readable by its owner only. The key goes into a request header, so a key holding a line
// break or any other control character is never stored and never read back.
class ApiKeyFile
{
public:
    static constexpr const char* fileName = "api_key.txt";
    static constexpr juce::int64 maximumFileBytes = 4096;

    static juce::File getApiKeyFile();

    // The trimmed key, or empty when the file is missing, is no regular file, is too large or holds
    // a control character inside the key.
    static juce::String loadApiKey();

    // Writes the trimmed key with mode 0600 (a new file that replaces the old one). Fails, with the reason
    // ("it holds a control character", "the disk is full", ...), and the file untouched, when the trimmed
    // key is empty or holds a control character, or the write fails.
    static juce::Result saveApiKey (const juce::String& key);

    static bool isAcceptableKey (const juce::String& trimmedKey);
};
