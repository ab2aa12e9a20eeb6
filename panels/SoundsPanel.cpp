#include "panels/SoundsPanel.h"

SoundsPanel::SoundsPanel (AmbrelProcessor& processorToUse) : OverlayPanel ("Get Sounds"), processor (processorToUse) {}
