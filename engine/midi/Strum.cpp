/*
 * Turns each block's note-ons into a strum. queueChord appends them to a queue with staggered
 * times and sorts the queue by turn. applyStrum then walks the block's events, emits queued notes
 * on the output channel as they fall due, and builds the result in its own buffer before copyBack
 * replaces the host's MIDI with it. Notes not yet due when the block ends carry over, with their
 * times shifted back by the block length. strummedFrom records which source channels have a
 * strummed note sounding, so later note-offs and panic messages can end those notes;
 * followNoteOffs keeps doing this while strumming is off.
 */
#include "engine/midi/Strum.h"
#include "engine/midi/NoteEvent.h"

#include <algorithm>

namespace
{
    // Preallocated in the constructor, so the rebuilt buffer only has to grow when a block's
    // events exceed this size.
    constexpr int reservedMidiBytes = 64 * 1024;

    int clampToBlock (int position, int numSamples)
    {
        // With 256 samples, -3 becomes 0 and 300 becomes 255. An empty block gives 0, because jmin
        // yields -1 and jmax lifts it back to 0.
        return juce::jmax (0, juce::jmin (position, numSamples - 1));
    }
}

Strum::Strum()
{
    // queueChord stops pushing at maxQueuedNotes, so after this reserve its push_back never
    // reallocates.
    queue.reserve (maxQueuedNotes);
    rebuilt.ensureSize (reservedMidiBytes);
}

void Strum::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
}

void Strum::reset() noexcept
{
    queue.clear();
    nextToEmit = 0;
    strummedFrom.fill (0);
    alternateGoesUp = true;
}

bool Strum::hasStrummedNotes() const noexcept
{
    return std::any_of (strummedFrom.begin(), strummedFrom.end(), [] (auto channels) { return channels != 0; });
}

bool Strum::isBefore (const QueuedNote& entry, int position, int order)
{
    // Compares the whole-sample turn first and the index in the block's MIDI second. Carried
    // entries have order -1, so they come before every event of their sample.
    return turnOf (entry) < position || (turnOf (entry) == position && entry.order < order);
}

void Strum::applyStrum (juce::MidiBuffer& midi, int numSamples, const Settings& settings)
{
    queueChord (midi, numSamples, settings);

    // The queue is sorted by turn, so its due notes merge with the block's events in time order: a
    // note-off finds every note that sounded before it and cancels the ones still waiting.
    rebuilt.clear();
    // Emission restarts at the front of the queue, because carryOverWaitingNotes has already
    // erased what earlier blocks emitted.
    nextToEmit = 0;
    int order = 0;
    for (const auto metadata : midi)
    {
        const auto position = clampToBlock (metadata.samplePosition, numSamples);
        // Only queued notes whose note-on came before this event are emitted first. A note-off at
        // the same sample therefore follows its note's note-on.
        emitDueNotesBefore (position, order, numSamples);

        const auto event = NoteEvent::read (metadata);
        if (event.kind == NoteEvent::Kind::Off)
        {
            // The channel is not compared. A note-off on any channel drops a waiting note of that
            // key if its note-on came earlier or was carried over.
            cancelWaitingNotes (event.note, order);
            passNoteOff (metadata, event, position);
        }
        else if (event.kind == NoteEvent::Kind::Other)
        {
            if (const auto channel = NoteEvent::panicChannel (metadata))
            {
                cancelWaitingNotesOf (channel, order);
                releaseNotesStrummedFrom (channel, position);
            }
            rebuilt.addEvent (metadata.data, metadata.numBytes, position);
        }
        ++order;
    }
    // Position numSamples with order 0 lets through every entry whose turn lies inside the block;
    // later turns stay queued.
    emitDueNotesBefore (numSamples, 0, numSamples);

    // Must follow the final emission, since it erases everything before nextToEmit.
    carryOverWaitingNotes (numSamples);
    copyBack (midi);
}

void Strum::queueChord (const juce::MidiBuffer& midi, int numSamples, const Settings& settings)
{
    const auto chordStart = (std::ptrdiff_t) queue.size();
    int order = 0;
    for (const auto metadata : midi)
    {
        const auto event = NoteEvent::read (metadata);
        if (event.kind == NoteEvent::Kind::On && queue.size() < maxQueuedNotes)
            queue.push_back ({ event.note, (float) event.velocity / 127.0f,
                               (double) clampToBlock (metadata.samplePosition, numSamples), event.channel, order });
        ++order;
    }

    const auto chord = queue.begin() + chordStart;
    if (chord != queue.end())
    {
        // Alternate reads the flag before flipping it, so successive chords go up, down, up.
        const auto ascending = settings.direction == StrumDirection::Up
                            || (settings.direction == StrumDirection::Alternate && alternateGoesUp);
        if (settings.direction == StrumDirection::Alternate)
            alternateGoesUp = ! alternateGoesUp;

        // Sorts only this block's new notes by pitch in the strum direction, and by arrival order
        // when the pitch is the same.
        std::sort (chord, queue.end(), [ascending] (const QueuedNote& a, const QueuedNote& b) {
            if (a.note != b.note)
                return ascending ? a.note < b.note : a.note > b.note;
            return a.order < b.order;
        });

        // At 35 ms and 44100 Hz the gap is 1543.5 samples. A negative time gives a gap of 0, so
        // every note plays at its own note-on time.
        const auto gap = juce::jmax (0.0, (double) settings.timeMs * 0.001 * sampleRate);
        // Each delay is added to that note's own time. With chord 60, 64, 67 going up, 64 is
        // delayed one gap and 67 two gaps.
        for (auto entry = chord; entry != queue.end(); ++entry)
            entry->time += (double) (entry - chord) * gap;
    }

    // Re-sorts the whole queue, carried entries included, so emitDueNotesBefore can stop at the
    // first entry that is not due.
    std::sort (queue.begin(), queue.end(), [] (const QueuedNote& a, const QueuedNote& b) {
        return isBefore (a, turnOf (b), b.order);
    });
}

void Strum::emitDueNotesBefore (int position, int order, int numSamples)
{
    for (; nextToEmit < queue.size(); ++nextToEmit)
    {
        const auto& entry = queue[nextToEmit];
        // Because the queue is sorted, the first entry that is not due ends the scan; entries at
        // or past the block's end wait for a later block.
        if (turnOf (entry) >= numSamples || ! isBefore (entry, position, order))
            return;

        // Velocity is stored as a fraction of 127, so 100 is stored as about 0.787 and comes back
        // as 100.
        const auto velocity = (juce::uint8) juce::jlimit (0, 127, juce::roundToInt (entry.velocity * 127.0f));
        rebuilt.addEvent (juce::MidiMessage::noteOn (outputChannel, entry.note, velocity), turnOf (entry));
        // A note played on channel 3 sets bit 2 (value 4) for its key.
        strummedFrom[(size_t) entry.note] |= (juce::uint16) (1 << (entry.channel - 1));
    }
}

void Strum::cancelWaitingNotes (int note, int beforeOrder)
{
    // Entries before nextToEmit have already sounded. Those are ended by passNoteOff, not removed
    // here, and erasing only after that index keeps it valid.
    const auto waiting = queue.begin() + (std::ptrdiff_t) nextToEmit;
    queue.erase (std::remove_if (waiting, queue.end(),
                                 [=] (const QueuedNote& entry) { return entry.note == note && entry.order < beforeOrder; }),
                 queue.end());
}

void Strum::cancelWaitingNotesOf (int channel, int beforeOrder)
{
    const auto waiting = queue.begin() + (std::ptrdiff_t) nextToEmit;
    queue.erase (std::remove_if (waiting, queue.end(),
                                 [=] (const QueuedNote& entry) { return entry.channel == channel && entry.order < beforeOrder; }),
                 queue.end());
}

void Strum::releaseNotesStrummedFrom (int channel, int position)
{
    // Channel 1 maps to bit 0x0001 and channel 16 to bit 0x8000.
    const auto bit = (juce::uint16) (1 << (channel - 1));
    for (size_t note = 0; note < strummedFrom.size(); ++note)
    {
        if ((strummedFrom[note] & bit) == 0)
            continue;
        strummedFrom[note] = (juce::uint16) (strummedFrom[note] & ~bit);
        rebuilt.addEvent (juce::MidiMessage::noteOff (outputChannel, (int) note, (juce::uint8) 0), position);
    }
}

void Strum::passNoteOff (const juce::MidiMessageMetadata& metadata, const NoteEvent& event, int position)
{
    // The note-off stays on its own channel as well, for a note of the same key played there unstrummed.
    rebuilt.addEvent (metadata.data, metadata.numBytes, position);

    auto& channels = strummedFrom[(size_t) event.note];
    const auto bit = (juce::uint16) (1 << (event.channel - 1));
    // A second note-off is sent only when this strum actually sent the key from that channel.
    if ((channels & bit) == 0)
        return;

    channels = (juce::uint16) (channels & ~bit);
    // A note-off on the output channel is already passed through above, so no duplicate is added.
    if (event.channel != outputChannel)
        rebuilt.addEvent (juce::MidiMessage::noteOff (outputChannel, event.note, (juce::uint8) event.velocity), position);
}

void Strum::carryOverWaitingNotes (int numSamples)
{
    // With a 512-sample block, a waiting time of 3087 becomes 2575, and order -1 places the entry
    // ahead of the next block's events at its sample.
    queue.erase (queue.begin(), queue.begin() + (std::ptrdiff_t) nextToEmit);
    nextToEmit = 0;
    for (auto& entry : queue)
    {
        entry.time -= numSamples;
        entry.order = -1;
    }
}

void Strum::followNoteOffs (juce::MidiBuffer& midi, int numSamples)
{
    // When no strummed note is sounding, the host's buffer is left exactly as it came.
    if (! hasStrummedNotes())
        return;

    rebuilt.clear();
    for (const auto metadata : midi)
    {
        const auto position = clampToBlock (metadata.samplePosition, numSamples);
        const auto event = NoteEvent::read (metadata);
        if (event.kind == NoteEvent::Kind::Off)
            passNoteOff (metadata, event, position);
        else
        {
            if (const auto channel = NoteEvent::panicChannel (metadata))
                releaseNotesStrummedFrom (channel, position);
            rebuilt.addEvent (metadata.data, metadata.numBytes, position);
        }
    }
    copyBack (midi);
}

void Strum::copyBack (juce::MidiBuffer& midi) const
{
    midi.clear();
    // An event count of -1 copies every event, and a shift of 0 keeps the positions already set in
    // rebuilt.
    midi.addEvents (rebuilt, 0, -1, 0);
}
