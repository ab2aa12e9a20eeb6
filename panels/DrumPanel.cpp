#include "panels/DrumPanel.h"

DrumPanel::DrumPanel (AmbrelProcessor& processorToUse) : processor (processorToUse) {}
