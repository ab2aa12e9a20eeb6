#pragma once

#include <juce_core/juce_core.h>

// Where presets go that a bulk job replaces or a save over another name replaces: the sub-folder
// "Replaced" of the presets folder, which the library never lists (only files directly in the presets
// folder are presets). Nothing the user made is deleted; a file keeps its name there, with a counter
// when that name is taken. Nothing placed there ever replaces what another job, in this process or
// another, placed there a moment before.
class ReplacedPresets
{
public:
    static constexpr const char* folderName = "Replaced";

    // The Replaced folder of a presets folder (it may not exist yet).
    static juce::File folderIn (const juce::File& presetsFolder);

    // Moves the file (a link stays a link) into the Replaced folder of its own folder; the failure names
    // its reason, and the file is then where it was.
    static juce::Result moveAside (const juce::File& presetFile);

    // Keeps the bytes the file holds now in the Replaced folder while the file stays where it is: a hard
    // link to it (to the file a link there leads to), or a whole copy where no link can be made.
    static juce::Result keepCopy (const juce::File& presetFile);

    // Far above any count of one name in the folder.
    static constexpr int maxCounter = 100000;
};
