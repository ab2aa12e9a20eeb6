#include "editor/EditorProbe.h"
#include "support/TempFolder.h"

namespace editor_probe
{
    bool writeSnapshot (const juce::Image& image, const juce::String& fileName)
    {
        const juce::File folder (juce::SystemStats::getEnvironmentVariable ("AMBREL_TEST_TMP", "/tmp"));
        if (! folder.createDirectory())
            return false;

        TempFolder scratch ("snapshot");
        const auto draft = scratch.child (fileName);
        {
            juce::FileOutputStream stream (draft);
            if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
                return false;
        }
        return draft.moveFileTo (folder.getChildFile (fileName));
    }
}
