#include "panels/HelpPanel.h"

HelpPanel::HelpPanel() : OverlayPanel ("Help") {}
