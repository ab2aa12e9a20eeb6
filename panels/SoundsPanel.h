#pragma once

#include "panels/OverlayPanel.h"

class AmbrelProcessor;

// The "Get Sounds" overlay: installs instrument packs into the processor's library.
class SoundsPanel : public OverlayPanel
{
public:
    explicit SoundsPanel (AmbrelProcessor& processor);

    // Called after a pack was installed, so the editor can list the new presets and zones.
    std::function<void()> onInstalled;

private:
    AmbrelProcessor& processor;
};
