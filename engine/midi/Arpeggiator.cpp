/*
 * Pulls note-ons and note-offs out of the block to keep a list of held keys, and passes every
 * other event through. It counts samples down to the next step on a fractional step grid. At each
 * step the pattern is rebuilt from the keys held then, the previous note is released and the next
 * pattern note starts; a gate countdown can release it earlier. The block's MIDI is then replaced
 * by the collected events.
 */
#include "engine/midi/Arpeggiator.h"
#include "engine/common/HostTiming.h"
#include "engine/midi/NoteEvent.h"

#include <algorithm>
#include <array>

namespace
{
    // Beats per step, indexed by ArpRate: 1/4, 1/8, 1/8T, 1/16, 1/16T, 1/32.
    constexpr std::array<double, 6> beatsPerStep { 1.0, 0.5, 1.0 / 3.0, 0.25, 1.0 / 6.0, 0.125 };

    // Room for a dense block of played MIDI plus one note-on and one note-off per step.
    constexpr int reservedMidiBytes = 64 * 1024;

    // Keeps a passed-through event inside the block, at 0..numSamples-1.
    int clampToBlock (int position, int numSamples)
    {
        return juce::jmax (0, juce::jmin (position, numSamples - 1));
    }
}

Arpeggiator::Arpeggiator (juce::int64 randomSeed)
    : random (randomSeed)
{
    arpHeldNotes.reserve (maxHeldNotes);
    arpPattern.reserve (maxHeldNotes * maxOctaves);
    rebuilt.ensureSize (reservedMidiBytes);
}

void Arpeggiator::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
}

double Arpeggiator::stepSamples (const Settings& settings, double bpm) const
{
    // Without a usable tempo the step would be infinite and the arpeggio would stop for good.
    bpm = HostTiming::saneBpm (bpm);
    const auto rate = (size_t) juce::jlimit (0, (int) beatsPerStep.size() - 1, (int) settings.rate);
    // At 120 bpm, 1/16 and 48 kHz: 0.5 * 0.25 * 48000 = 6000 samples.
    return juce::jmax (60.0 / bpm * beatsPerStep[rate] * sampleRate, minimumStepSamples);
}

void Arpeggiator::runArpeggiator (juce::MidiBuffer& midi, int numSamples, const Settings& settings, double bpm)
{
    takeHeldNotes (midi, numSamples);

    const auto step = stepSamples (settings, bpm);
    const auto octaves = juce::jlimit (1, maxOctaves, settings.octaves);

    for (int i = 0; i < numSamples; ++i)
    {
        if (soundingNote >= 0)
        {
            noteOffCountdown -= 1.0;
            if (noteOffCountdown <= 0.0)
                releaseSoundingNote (i);
        }

        // A countdown of zero, as after a reset, fires a step on the very next sample.
        stepCountdown -= 1.0;
        if (stepCountdown > 0.0)
            continue;

        // Adding the step keeps the fractional remainder, so steps of 6000.4 samples do not drift.
        stepCountdown += step;
        buildArpPattern (settings.mode, octaves);
        // With no keys held, the step passes silently; a sounding note still ends by its gate.
        if (arpPattern.empty())
            continue;

        // The old note-off is added before the new note-on at the same sample.
        releaseSoundingNote (i);
        soundingNote = arpPattern[(size_t) nextPatternIndex (settings.mode)];
        const auto velocity = (juce::uint8) juce::jlimit (0, 127, juce::roundToInt (lastVelocity * 127.0f));
        rebuilt.addEvent (juce::MidiMessage::noteOn (outputChannel, soundingNote, velocity), i);
        // A gate of 0.6 on a 6000-sample step releases the note after 3600 samples; a gate of 1 or
        // more leaves the release to the next step.
        noteOffCountdown = settings.gate * step;
        ++stepCount;
    }

    // Once the last key is let go, the note ends at the block's last sample, and stepCount returns
    // to zero so the next chord starts the pattern over.
    if (arpHeldNotes.empty() && soundingNote >= 0)
    {
        releaseSoundingNote (juce::jmax (numSamples - 1, 0));
        stepCount = 0;
    }

    midi.clear();
    midi.addEvents (rebuilt, 0, -1, 0);
}

void Arpeggiator::takeHeldNotes (juce::MidiBuffer& midi, int numSamples)
{
    rebuilt.clear();
    for (const auto metadata : midi)
    {
        const auto event = NoteEvent::read (metadata);
        if (event.kind == NoteEvent::Kind::On)
        {
            // Removing before adding keeps each note in the list once and moves a replayed key to
            // the end of the played order.
            forgetHeldNote (event.note);
            arpHeldNotes.push_back (event.note);
            heldChannel[(size_t) event.note] = event.channel;
            lastVelocity = (float) event.velocity / 127.0f;
        }
        else if (event.kind == NoteEvent::Kind::Off)
        {
            forgetHeldNote (event.note);
        }
        else
        {
            // A host's panic lets go of the keys it never sent note-offs for, so the arpeggio ends.
            if (const auto channel = NoteEvent::panicChannel (metadata))
                forgetHeldNotesOf (channel);
            rebuilt.addEvent (metadata.data, metadata.numBytes, clampToBlock (metadata.samplePosition, numSamples));
        }
    }
}

void Arpeggiator::forgetHeldNote (int note)
{
    arpHeldNotes.erase (std::remove (arpHeldNotes.begin(), arpHeldNotes.end(), note), arpHeldNotes.end());
}

void Arpeggiator::forgetHeldNotesOf (int channel)
{
    arpHeldNotes.erase (std::remove_if (arpHeldNotes.begin(), arpHeldNotes.end(),
                                        [&] (int note) { return heldChannel[(size_t) note] == channel; }),
                        arpHeldNotes.end());
}

void Arpeggiator::buildArpPattern (ArpMode mode, int octaves)
{
    // The first octave is the held notes, sorted for the directional modes; every further octave
    // repeats it 12 semitones higher.
    arpPattern.assign (arpHeldNotes.begin(), arpHeldNotes.end());
    if (mode == ArpMode::Up || mode == ArpMode::Down || mode == ArpMode::UpDown)
        std::sort (arpPattern.begin(), arpPattern.end());

    const auto notesPerOctave = arpPattern.size();
    // Held 64, 60, 67 in Up with two octaves gives 60, 64, 67, 72, 76, 79; notes pushed past 127
    // are held at 127.
    for (int octave = 1; octave < octaves; ++octave)
        for (size_t i = 0; i < notesPerOctave; ++i)
            arpPattern.push_back (juce::jlimit (0, 127, arpPattern[i] + 12 * octave));
}

int Arpeggiator::nextPatternIndex (ArpMode mode)
{
    const auto size = (int) arpPattern.size();
    switch (mode)
    {
        case ArpMode::Down:
            return size - 1 - stepCount % size;
        case ArpMode::UpDown:
        {
            // The up-and-down walk has period 2·size − 2, so its ends are not repeated: for four
            // notes the indices are 0, 1, 2, 3, 2, 1. A single note would make that period zero,
            // hence the special case.
            const auto u = size == 1 ? 0 : stepCount % (2 * size - 2);
            return u < size ? u : 2 * size - 2 - u;
        }
        case ArpMode::Random:
            return random.nextInt (size);
        case ArpMode::Up:
        case ArpMode::AsPlayed:
        default:
            return stepCount % size;
    }
}

void Arpeggiator::releaseSoundingNote (int position)
{
    if (soundingNote < 0)
        return;

    rebuilt.addEvent (juce::MidiMessage::noteOff (outputChannel, soundingNote, (juce::uint8) 0), position);
    soundingNote = -1;
}

void Arpeggiator::resetArpeggiator (juce::MidiBuffer& midi)
{
    // This note-off goes straight into the caller's buffer at the block start, not into rebuilt.
    if (soundingNote >= 0)
        midi.addEvent (juce::MidiMessage::noteOff (outputChannel, soundingNote, (juce::uint8) 0), 0);

    arpHeldNotes.clear();
    soundingNote = -1;
    stepCount = 0;
    stepCountdown = 0.0;
}
