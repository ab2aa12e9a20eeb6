#include "editor/WaveformView.h"

WaveformView::WaveformView (AmbrelProcessor& processorToWatch) : processor (processorToWatch) {}
