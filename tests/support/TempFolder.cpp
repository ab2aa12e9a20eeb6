#include "support/TempFolder.h"

#include <stdexcept>
#include <stdlib.h>
#include <unistd.h>

juce::File TempFolder::createUnique (const juce::String& prefix)
{
    const auto base = juce::File::getSpecialLocation (juce::File::tempDirectory);
    auto pattern = base.getChildFile (prefix + "-" + juce::String ((int) ::getpid()) + "-XXXXXX").getFullPathName().toStdString();
    if (::mkdtemp (pattern.data()) == nullptr)
        throw std::runtime_error ("cannot create a temporary folder under " + base.getFullPathName().toStdString());
    return juce::File (juce::String (pattern));
}

TempFolder::TempFolder (const juce::String& prefix) : folder (createUnique (prefix)) {}

TempFolder::~TempFolder()
{
    folder.deleteRecursively();
}
