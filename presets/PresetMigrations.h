#pragma once

#include "presets/GeneratorOptions.h"

#include <juce_core/juce_core.h>

#include <functional>

// The one-time jobs that bring a presets folder up to date, each guarded by a marker file in the folder
// (markers do not end in ".xml", so they are never presets): the gate fix and the factory set.
class PresetMigrations
{
public:
    static constexpr const char* gateFixMarker = ".gatefix_v1";
    static constexpr const char* gateFixMarkerText = "done";
    static constexpr const char* factoryMarker = ".factory_v50";
    static constexpr const char* factoryMarkerText = "v11";
    // Markers of earlier factory sets: ".factory_v1" up to this version.
    static constexpr int lastOldFactoryVersion = 49;

    // Runs the job unless its marker exists as a file. Another process may be running the same job on
    // the same folder: the job runs under the folder lock, the marker is checked again once the lock is
    // held, and a process that does not get the lock by the deadline (a juce::Time::getMillisecondCounter
    // value) leaves the job to the next start. The marker is written after the job, and only when the job
    // says it wrote everything it meant to, so an interrupted job, or one that met a full disk, runs again
    // in full at the next start.
    static void runOnce (const juce::File& presetsFolder, const char* marker, const char* markerText,
                         juce::uint32 lockDeadline, const std::function<bool()>& job);

    static void deleteOldFactoryMarkers (const juce::File& presetsFolder);

    // The factory set: 200 synth presets in the cycle of twenty types and the rock kit, from one seed.
    static GeneratorOptions factoryOptions();

    // Sets every GATE_ON that is not 0 to 0; true when something changed.
    static bool switchGateOff (juce::XmlElement& presetRoot);
};
