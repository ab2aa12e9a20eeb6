#include "editor/EditorProbe.h"
#include "support/Snapshot.h"

namespace editor_probe
{
    bool writeSnapshot (const juce::Image& image, const juce::String& fileName)
    {
        return testing_support::saveSnapshot (image, fileName) != juce::File();
    }
}
