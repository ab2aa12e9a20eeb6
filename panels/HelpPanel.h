#pragma once

#include "panels/OverlayPanel.h"

// The user guide, shown over the editor.
class HelpPanel : public OverlayPanel
{
public:
    HelpPanel();
};
