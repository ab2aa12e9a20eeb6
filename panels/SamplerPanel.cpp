#include "panels/SamplerPanel.h"

SamplerPanel::SamplerPanel (AmbrelProcessor& processorToUse) : processor (processorToUse) {}

void SamplerPanel::refreshZoneList()
{
    repaint();
}
