#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace testing_support
{
    // A reply of the language-model service that carries the model's text.
    inline std::string messagesServiceReply (const juce::String& modelText)
    {
        return ("{\"id\":\"msg_1\",\"content\":[{\"type\":\"text\",\"text\":" + juce::JSON::toString (modelText)
                + "}],\"stop_reason\":\"end_turn\"}")
            .toStdString();
    }
}
