/*
 * Compares each part of the sound now with what was last shown, then keeps now as shown, so the
 * next call measures from it.
 */
#include "editor/ShownSound.h"

ShownSound::Changes ShownSound::follow (const Now& now)
{
    Changes changes;
    changes.zones = ! showing || now.loaderGeneration != shown.loaderGeneration;
    changes.preset = ! showing || now.presetLoadsAndSaves != shown.presetLoadsAndSaves
                     || now.preset.unsaved != shown.preset.unsaved || now.preset.name != shown.preset.name;
    shown = now;
    showing = true;
    return changes;
}
