/*
 * Builds the Messages API request from static pieces, with nothing cached, so each body call reads
 * the embedded prompt again. body wraps userText in a single user message and adds the model, the
 * token limit and the system prompt. It then serialises the whole object as JSON. headers pairs
 * the content type with the caller's key and the API version.
 */
#include "presets/AIMessagesRequest.h"

#include "editor/EmbeddedResources.h"
#include "presets/ControlCharacters.h"

namespace
{
    constexpr const char* systemPromptResource = "ai_system_prompt_txt";
    constexpr int maximumDecimalPlaces = 15;

    // The returned var holds the new DynamicObject through its reference count, so the object
    // lives as long as that var or any copy of it.
    juce::var objectOf (std::initializer_list<std::pair<const char*, juce::var>> properties)
    {
        auto* object = new juce::DynamicObject();
        for (const auto& [name, value] : properties)
            object->setProperty (name, value);
        return juce::var (object);
    }
}

juce::String AIMessagesRequest::systemPrompt()
{
    int byteCount = 0;
    const char* data = findEmbeddedResource (systemPromptResource, byteCount);
    return juce::String::fromUTF8 (data, byteCount);
}

juce::String AIMessagesRequest::userText (const juce::String& description)
{
    return "Design a preset for this request, choosing every relevant parameter intentionally (including the "
           "advanced ones where they help): \""
         + ControlCharacters::removeAll (description) + "\"\nReturn ONLY the JSON parameter object.";
}

juce::String AIMessagesRequest::body (const juce::String& description)
{
    juce::Array<juce::var> messages;
    messages.add (objectOf ({ { "role", "user" }, { "content", userText (description) } }));

    const auto request = objectOf ({ { "model", model },
                                     { "max_tokens", maxTokens },
                                     { "system", systemPrompt() },
                                     { "messages", messages } });
    // The true argument writes the whole body on one line, and fifteen decimal places bound how
    // any number is written.
    return juce::JSON::toString (request, true, maximumDecimalPlaces);
}

juce::StringArray AIMessagesRequest::headers (const juce::String& apiKey)
{
    return { "Content-Type: application/json", "x-api-key: " + apiKey,
             juce::String ("anthropic-version: ") + apiVersion };
}
