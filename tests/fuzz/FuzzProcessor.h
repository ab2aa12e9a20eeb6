#pragma once

#include "FuzzDataHome.h"

#include "engine/processor/AmbrelProcessor.h"

namespace fuzzing
{
    // One processor for the harness's whole run, on a data home of its own, as a host holds one: every
    // input goes through the same instance, so what one input leaves behind meets the next. It lives
    // until the process ends.
    inline AmbrelProcessor& sharedProcessor()
    {
        static auto* processor = []
        {
            useScratchDataHome();
            // Never torn down: threads of the processor may still run when the process ends.
            static const auto* framework = new juce::ScopedJuceInitialiser_GUI();
            juce::ignoreUnused (framework);
            return new AmbrelProcessor();
        }();
        return *processor;
    }

    // A processor holding two zones and harmonics, whose state and preset carry every kind of child.
    inline void giveZonesAndHarmonics (AmbrelProcessor& processor)
    {
        SampleZone zone;
        zone.filePath = "/nowhere/Piano C4.wav";
        zone.loopMode = 1;
        zone.loopEnd = 100;
        zone.sourceChannel = 1;
        processor.zones = { zone, zone };
        processor.setHarmonics ({ 1.0f, 0.5f, 0.25f });
    }
}
