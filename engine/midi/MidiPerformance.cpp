#include "engine/midi/MidiPerformance.h"

namespace
{
    constexpr int reservedMidiBytes = 64 * 1024;
    // One note-off for every note of every channel.
    constexpr int reservedReleaseBytes = 16 * 128 * 16;

    float rawValue (const juce::AudioProcessorValueTreeState& parameters, const char* parameterId)
    {
        return parameters.getRawParameterValue (parameterId)->load (std::memory_order_relaxed);
    }
}

MidiPerformance::Settings MidiPerformance::readSettings (const juce::AudioProcessorValueTreeState& parameters)
{
    Settings settings;
    settings.arpeggiatorOn = rawValue (parameters, "ARP_ON") >= 0.5f;
    settings.arpeggiator.rate = static_cast<ArpRate> ((int) rawValue (parameters, "ARP_RATE"));
    settings.arpeggiator.mode = static_cast<ArpMode> ((int) rawValue (parameters, "ARP_MODE"));
    settings.arpeggiator.octaves = (int) rawValue (parameters, "ARP_OCTAVES");
    settings.arpeggiator.gate = rawValue (parameters, "ARP_GATE");
    settings.strumOn = rawValue (parameters, "STRUM_ON") >= 0.5f;
    settings.strum.timeMs = rawValue (parameters, "STRUM_TIME");
    settings.strum.direction = static_cast<StrumDirection> ((int) rawValue (parameters, "STRUM_DIR"));
    return settings;
}

MidiPerformance::MidiPerformance()
{
    releases.ensureSize (reservedReleaseBytes);
    merged.ensureSize (reservedMidiBytes + reservedReleaseBytes);
}

// Every buffer and list has a fixed size, reserved at construction, so the block size does not matter.
void MidiPerformance::prepare (double sampleRate, int)
{
    arpeggiator.prepare (sampleRate);
    strum.prepare (sampleRate);
}

void MidiPerformance::process (juce::MidiBuffer& midi, int numSamples, const Settings& settings,
                               const HostTiming& timing)
{
    releases.clear();
    if (settings.arpeggiatorOn)
    {
        // The arpeggiator keeps every note-off to itself: notes that sounded before it started
        // would never hear theirs.
        if (! arpeggiatorWasOn)
        {
            engineNotes.releaseAll (releases, 0);
            strum.reset();
        }
        arpeggiator.runArpeggiator (midi, numSamples, settings.arpeggiator, timing.bpm);
    }
    else
    {
        if (arpeggiator.holdsNotesOrSounds())
            arpeggiator.resetArpeggiator (releases);

        if (settings.strumOn)
        {
            strum.applyStrum (midi, numSamples, settings.strum);
        }
        else
        {
            // A waiting note's note-off may pass while the strum is off; played later, it would hang.
            strum.dropQueuedNotes();
            strum.followNoteOffs (midi, numSamples);
        }
    }
    arpeggiatorWasOn = settings.arpeggiatorOn;

    prependReleases (midi);
    engineNotes.track (midi);
}

void MidiPerformance::prependReleases (juce::MidiBuffer& midi)
{
    // Releases go first, so that a note started at the same position with the same number survives.
    if (releases.isEmpty())
        return;

    merged.clear();
    merged.addEvents (releases, 0, -1, 0);
    merged.addEvents (midi, 0, -1, 0);
    midi.clear();
    midi.addEvents (merged, 0, -1, 0);
}

void MidiPerformance::reset()
{
    // The arpeggiator keeps its held keys and its step clock, so a held chord goes on stepping. Its
    // silenced note still gets its note-off in time, which the engines take in their stride.
    strum.reset();
    engineNotes.clear();
}
