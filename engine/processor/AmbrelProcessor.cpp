/*
 * Runs the instrument. The constructor builds the voices, caches parameter pointers, wires the
 * preset hooks and removes leftover files. prepareToPlay sizes the oversampler, voices and
 * effects. processBlock cuts each host block into pieces no longer than the prepared size, and
 * processPiece takes each piece through engine selection, reset handling, the performance stage,
 * the synth or sampler, and the master effects. Sample zones and harmonics are guarded by
 * zoneListLock, which is shared by the editing calls, state save and restore, and rebuildSampler,
 * which starts the loader thread. Saved state carries zones, harmonics and the current preset name
 * alongside the parameter tree.
 */
#include "engine/processor/AmbrelProcessor.h"
#include "content/PackDownloadFiles.h"
#include "content/PackImports.h"
#include "editor/AmbrelEditor.h"
#include "engine/effects/HalfBandOversampler.h"
#include "engine/midi/NoteEvent.h"
#include "engine/processor/HarmonicsXml.h"
#include "engine/sampler/SampleFileReader.h"
#include "engine/sampler/SampleZoneLimits.h"
#include "engine/synth/SynthSound.h"
#include "engine/synth/SynthVoice.h"
#include "engine/processor/StateBlob.h"
#include "engine/processor/ZoneXml.h"
#include "platform/AppDataFolder.h"
#include "platform/WholeFileWrite.h"
#include "presets/ParameterStateSanitiser.h"

namespace
{
    // Preallocated for the processor's own MIDI buffers, so rewriting a piece's events does not
    // have to grow them on the audio thread.
    constexpr int reservedMidiBytes = 64 * 1024;
    // At four steps per quarter note, a host position of 2.5 quarter notes falls on step 10.
    constexpr double gateStepsPerQuarterNote = 4.0;
    constexpr int gateStepCount = ParameterLayoutFamilies::numGateSteps;
    // Only a voice whose amplitude level is below this while its key is still held gets
    // retriggered on a new gate step.
    constexpr float retriggerLevelThreshold = 0.35f;
    constexpr const char* currentPresetAttribute = "veskCurrentPreset";
    // Present when the sound is a new one that the current preset's name does not hold. The attribute keeps
    // the name it had when only an AI reply's patch carried the mark: sessions that hosts saved hold it.
    constexpr const char* unsavedSoundAttribute = "veskAIPatch";

    // Moves 15% of the remaining distance on each call, once per piece. Starting at 0 with a
    // target of 1, it goes 0.15, then 0.2775, then about 0.386.
    void smoothTowards (std::atomic<float>& smoothed, float target)
    {
        const auto current = smoothed.load (std::memory_order_relaxed);
        smoothed.store (current + (target - current) * 0.15f, std::memory_order_relaxed);
    }

    // Both ends are inclusive, so a zone of 60..60 covers exactly note 60.
    bool coversNote (const SampleZone& zone, int note) { return zone.loKey <= note && note <= zone.hiKey; }
}

AmbrelProcessor::AmbrelProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, parameterTreeType, createParameterLayout()),
      presetManager (parameters),
      aiGenerator (parameters),
      packImports (std::make_unique<PackImports> (*this)),
      masterEffects (parameters, { smoothedBright, smoothedMotion, smoothedSpace, smoothedPresence }, playingGateStep)
{
    // Lets SampleFileReader open the common audio formats when zones are added or loaded.
    formatManager.registerBasicFormats();

    setupSynthVoices();
    setupSamplerVoices();
    // Runs before the hooks and the factory presets. capturePatch reads parameterRawValues, and
    // the measurement reads the cached pointers.
    cacheIndexedParameters();
    connectPresetHooks();
    // Both buffers are reserved once here and only cleared afterwards.
    oversampledMidi.ensureSize (reservedMidiBytes);
    pieceMidi.ensureSize (reservedMidiBytes);

    // A start after a crash or a kill mid-write clears what the write left behind.
    Platform::removeAbandonedTemporaryFiles (PresetManager::getPresetsFolder());
    Platform::removeAbandonedTemporaryFiles (Platform::productDataFolder());
    // Measures and saves through the hooks, and the measurement reads the cached parameter pointers.
    presetManager.installFactoryPresets();
    buildInstrumentLibrary();
    // Archives and half-unpacked folders of downloads that were killed, unless one still runs.
    PackDownloadFiles::removeAbandoned (getInstrumentsFolder());
}

AmbrelProcessor::~AmbrelProcessor()
{
    // The loader thread captures this, so it is joined before the object goes. A std::thread that
    // is still joinable terminates the program when destroyed.
    stopSampleLoader();
}

void AmbrelProcessor::setupSynthVoices()
{
    // Clearing first means repeated calls replace the voices instead of adding more.
    synth.clearVoices();
    synth.clearSounds();
    for (int i = 0; i < numSynthVoices; ++i)
        synth.addVoice (new SynthVoice());
    synth.addSound (new SynthSound());
}

void AmbrelProcessor::setupSamplerVoices()
{
    sampler.clearVoices();
    for (int i = 0; i < numSamplerVoices; ++i)
        sampler.addVoice (new VeskSamplerVoice());
    // With every voice busy, a new note takes over a sounding voice instead of being dropped.
    sampler.setNoteStealingEnabled (true);
}

void AmbrelProcessor::connectPresetHooks()
{
    presetManager.onWriteExtras = [this] (juce::XmlElement& root)
    {
        writeZonesToXml (root);
        writeHarmonicsToXml (root);
    };
    presetManager.onReadExtras = [this] (const juce::XmlElement* root) { applyPresetExtras (root); };
    presetManager.onMeasureGain = [this] { return measurePresetGain(); };
    presetManager.onStartMeasuringGain = [this] { return startMeasuringPresetGain(); };
    presetManager.onSetHarmonics = [this] (const std::vector<float>& values) { setHarmonics (values); };
    aiGenerator.onMeasurePeakDecibels = [this] { return measurePresetPeakDecibels(); };
    // A patch applied from the generator is a sound that no saved preset holds.
    aiGenerator.onPatchApplied = [this] { presetManager.currentPresetName.markUnsaved(); };
    aiGenerator.onCountSoundChanges = [this] { return getLoaderGeneration(); };
}

void AmbrelProcessor::cacheIndexedParameters()
{
    using namespace ParameterLayoutFamilies;
    // Parameter IDs count from 1 while the arrays count from 0.
    for (int n = 1; n <= numGateSteps; ++n)
    {
        gateStepValues[(size_t) n - 1] = parameters.getRawParameterValue (gateStepId (n));
        gateRetrigValues[(size_t) n - 1] = parameters.getRawParameterValue (gateRetrigId (n));
    }
    for (int n = 1; n <= numDrawbars; ++n)
        drawbarValues[(size_t) n - 1] = parameters.getRawParameterValue (drawbarId (n));
    // IDs and raw pointers are pushed in the same order, so parameterIds[i] names
    // parameterRawValues[i]. capturePatch sends values in this order to the pool built from
    // parameterIds.
    for (auto* parameter : getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            parameterIds.add (ranged->getParameterID());
            parameterRawValues.push_back (parameters.getRawParameterValue (ranged->getParameterID()));
        }
    }
    for (int n = 1; n <= numModSlots; ++n)
    {
        modSourceValues[(size_t) n - 1] = parameters.getRawParameterValue (modSourceId (n));
        modDestValues[(size_t) n - 1] = parameters.getRawParameterValue (modDestinationId (n));
        modAmountValues[(size_t) n - 1] = parameters.getRawParameterValue (modAmountId (n));
    }
}

float AmbrelProcessor::rawValue (const char* parameterId) const
{
    // Looks the parameter up by ID on every call, unlike the pointers cached above.
    return parameters.getRawParameterValue (parameterId)->load (std::memory_order_relaxed);
}

const juce::String AmbrelProcessor::getProgramName (int)
{
    // Hosts list the single program; an unnamed program is rejected by VST3 validators.
    return "Default";
}

juce::AudioProcessorEditor* AmbrelProcessor::createEditor()
{
    return new AmbrelEditor (*this);
}

bool AmbrelProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    // The output must be mono or stereo. An input bus may be absent, mono or stereo.
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    const auto input = layouts.getMainInputChannelSet();
    return input.isDisabled() || input == juce::AudioChannelSet::mono() || input == juce::AudioChannelSet::stereo();
}

void AmbrelProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    const auto numChannels = getTotalNumOutputChannels();
    // Also rejects NaN. Nothing is changed, so isPrepared keeps its earlier value.
    if (! (sampleRate > 0.0))
        return;
    if (maximumBlockSize <= 0)
        maximumBlockSize = defaultBlockSize;

    // A repeat call with the same rate, block size and channel count keeps the oversampler, voices
    // and effects as they are, without resetting them.
    if (isPrepared && sampleRate == preparedSampleRate && maximumBlockSize == preparedBlockSize
        && numChannels == preparedNumChannels)
        return;

    preparedSampleRate = sampleRate;
    preparedBlockSize = maximumBlockSize;
    preparedNumChannels = numChannels;

    synthOversampler = makeHalfBandOversampler (numChannels, maximumBlockSize);
    const auto latency = juce::roundToInt (synthOversampler->getLatencyInSamples());
    // The latency is reported only when it differs from the value the host already has.
    if (latency != getLatencySamples())
        setLatencySamples (latency);

    // The synth renders inside the half-band oversampler at twice the host rate, while the sampler
    // renders at the host rate.
    synth.setCurrentPlaybackSampleRate (2.0 * sampleRate);
    sampler.setCurrentPlaybackSampleRate (sampleRate);
    for (int i = 0; i < synth.getNumVoices(); ++i)
        if (auto* voice = dynamic_cast<SynthVoice*> (synth.getVoice (i)))
            voice->prepare (2.0 * sampleRate, 2 * maximumBlockSize, numChannels);

    midiPerformance.prepare (sampleRate, maximumBlockSize);
    masterEffects.prepare (sampleRate, maximumBlockSize, numChannels);
    isPrepared = true;
}

void AmbrelProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    // Wraps the host's channel pointers without copying. Frames beyond writableFrames are neither
    // cleared nor rendered.
    juce::AudioBuffer<float> ours (buffer.getArrayOfWritePointers(), buffer.getNumChannels(),
                                   writableFrames (buffer.getNumSamples()));
    ours.clear();

    const auto timing = HostTiming::read (getPlayHead());
    hostBpm.store (timing.bpm, std::memory_order_relaxed);

    // Hosts may pass more than they announced; the oversamplers and scratch buffers only hold the
    // prepared size, so the block is rendered in pieces of at most that size. Each piece's MIDI is
    // rewritten in a buffer of our own, so the performance stage never grows the host's buffer.
    const auto numSamples = ours.getNumSamples();
    // Before preparation the whole block is one piece. The minimum of 1 lets an empty block still
    // run the loop once, with length 0, so its MIDI is still processed.
    const auto pieceSize = isPrepared ? preparedBlockSize : juce::jmax (numSamples, 1);
    int start = 0;
    do
    {
        // A 1000-sample block with a prepared size of 512 becomes pieces of 512 and 488 samples.
        const auto length = juce::jmin (pieceSize, numSamples - start);
        juce::AudioBuffer<float> piece (ours.getArrayOfWritePointers(), ours.getNumChannels(), start, length);
        copyEventsOfPiece (midi, numSamples, start, length);
        // Each piece sees the host timing advanced to its own first sample.
        processPiece (piece, pieceMidi, timing.advancedBy (start, preparedSampleRate));
        start += length;
    } while (start < numSamples);
}

int AmbrelProcessor::writableFrames (int numSamples) const
{
    // The framework's VST3 wrapper hands us a buffer of its own, sized for the maximum the host
    // announced (its block size). Frames a host passes beyond that lie past the wrapper's memory:
    // they are left alone, and the MIDI meant for them plays at the last frame that is ours. Every
    // other caller's buffer is as long as it says.
    if (wrapperType != wrapperType_VST3)
        return numSamples;
    // With a block size of 512 and a host passing 1024 frames, only 512 are written.
    return juce::jlimit (0, numSamples, getBlockSize());
}

void AmbrelProcessor::copyEventsOfPiece (const juce::MidiBuffer& midi, int numSamples, int start, int length)
{
    // Events that a host places outside its block are played at the nearest end of the block
    // rather than lost: a lost note-off would hang its note.
    pieceMidi.clear();
    // An empty block gives 0, so every event lands at position 0.
    const auto lastSample = juce::jmax (numSamples - 1, 0);
    for (const auto event : midi)
    {
        // In a 1000-sample block, an event at 1200 plays at 999 in the last piece, and one at -5
        // plays at 0.
        const auto position = juce::jlimit (0, lastSample, event.samplePosition);
        // A zero-length piece only comes from an empty block, and it takes every event at or after
        // its start.
        if (position >= start && (position < start + length || length == 0))
            pieceMidi.addEvent (event.data, event.numBytes, position - start);
    }
}

void AmbrelProcessor::processPiece (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, const HostTiming& timing)
{
    const auto numSamples = buffer.getNumSamples();
    // Switching engines first releases the engine being left before this piece's MIDI reaches the
    // new one.
    selectEngine (engineModeFromRaw (rawValue ("MODE")));
    honourResetRequest (midi);
    updateFlagsAndMacros();

    // Tracked before keyboardState adds the on-screen keys to the buffer, so hostHeldKeys holds
    // only the host's notes.
    hostHeldKeys.track (midi);
    keyboardState.processNextMidiBuffer (midi, 0, numSamples, true);
    // Runs after the keyboard merge, so on-screen keys pass through the same performance stage as
    // host notes.
    midiPerformance.process (midi, numSamples, MidiPerformance::readSettings (parameters), timing);

    if (currentEngine.load (std::memory_order_relaxed) == EngineMode::Synth)
        renderSynth (buffer, midi, timing);
    else
    {
        pushSamplerParameters();
        sampler.renderNextBlock (buffer, midi, 0, numSamples);
    }

    // Before preparation the effects have no buffers, so the piece leaves without them.
    if (isPrepared)
        masterEffects.process (buffer, timing);

    updateOutputLevel (buffer);
}

void AmbrelProcessor::selectEngine (EngineMode engine)
{
    currentEngine.store (engine, std::memory_order_relaxed);
    // Sampler and Drum modes share one sampler, so switching between them releases nothing.
    if (engine == lastRenderedEngine)
        return;

    // The engine that is left no longer hears note-offs: release its notes now, or they hang
    // when its mode comes back.
    if (lastRenderedEngine == EngineMode::Synth)
        synth.allNotesOff (0, true);
    else if (engine == EngineMode::Synth)
        sampler.allNotesOff (0, true);
    lastRenderedEngine = engine;
}

void AmbrelProcessor::honourResetRequest (const juce::MidiBuffer& midi)
{
    // A host's All Sound Off ends the sound as the editor's reset does: no release, no effect tails.
    // The effects are shared by every channel, and the performance stage plays every channel's notes
    // on channel 1, so the whole instrument falls silent.
    const auto requested = resetRequested.exchange (false);
    // A reset is requested either from the editor's flag or by an All Sound Off anywhere in this
    // piece.
    if (! requested && std::none_of (midi.begin(), midi.end(), NoteEvent::isAllSoundOff))
        return;

    // Without a tail-off, voices stop at once instead of going through their release.
    synth.allNotesOff (0, false);
    sampler.allNotesOff (0, false);
    releaseOnScreenKeys();
    midiPerformance.reset();
    if (isPrepared)
    {
        // The synth's down-sampler still holds the last samples it was given; let through, they would
        // start the effects' tails again.
        synthOversampler->reset();
        masterEffects.reset();
    }
}

void AmbrelProcessor::releaseOnScreenKeys()
{
    // The keys of the on-screen keyboard and the pads go up, and their note-offs reach the arpeggiator
    // in this block. Keys held on the host's MIDI stay down: the player still holds them, their
    // note-offs are still to come, and a held chord keeps its arpeggio going.
    constexpr int allChannels = 0xffff;
    // A note held on no channel is skipped without checking the 16 channels one by one.
    for (int note = 0; note < 128; ++note)
    {
        if (! keyboardState.isNoteOnForChannels (allChannels, note))
            continue;
        for (int channel = 1; channel <= 16; ++channel)
            if (keyboardState.isNoteOn (channel, note) && ! hostHeldKeys.contains (channel, note))
                keyboardState.noteOff (channel, note, 0.0f);
    }
}

void AmbrelProcessor::updateFlagsAndMacros()
{
    synth.monoMode = rawValue ("MONO_MODE") >= 0.5f;
    // The glide mode is stored as a float and read by truncating it to an integer.
    synth.legatoMode = static_cast<GlideMode> ((int) rawValue ("GLIDE_MODE")) == GlideMode::Legato;

    smoothTowards (smoothedBright, rawValue ("MACRO_BRIGHT"));
    smoothTowards (smoothedMotion, rawValue ("MACRO_MOTION"));
    smoothTowards (smoothedSpace, rawValue ("MACRO_SPACE"));
    smoothTowards (smoothedPresence, rawValue ("MACRO_PRESENCE"));

    const auto engine = currentEngine.load (std::memory_order_relaxed);
    sampler.monoMode = rawValue ("MONO_MODE") >= 0.5f;
    sampler.drumMode = engine == EngineMode::Drum;
    // One-shot applies only in Sampler mode; Drum mode leaves it off whatever the parameter says.
    sampler.oneShot = engine == EngineMode::Sampler && rawValue ("SAMPLE_ONESHOT") > 0.5f;
}

void AmbrelProcessor::pushSynthParameters (VeskSynthesiser& target)
{
    parameterPush.pushSynth (target);
}

void AmbrelProcessor::pushSamplerParameters()
{
    parameterPush.pushSampler (sampler, currentEngine.load (std::memory_order_relaxed));
}

void AmbrelProcessor::renderSynth (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, const HostTiming& timing)
{
    pushSynthParameters (synth);
    // -1 means no wheel value is waiting. exchange applies each value once, as controller 1 on
    // channel 1.
    if (const auto wheel = pendingModWheel.exchange (-1); wheel >= 0)
        synth.handleController (1, 1, wheel);

    retriggerQuietVoicesOnGateStep (timing);

    if (synthOversampler != nullptr && buffer.getNumChannels() > 0)
        renderSynthOversampled (buffer, midi);
    else
        synth.renderNextBlock (buffer, midi, 0, buffer.getNumSamples());
}

void AmbrelProcessor::retriggerQuietVoicesOnGateStep (const HostTiming& timing)
{
    if (rawValue ("GATE_ON") < 0.5f)
    {
        lastGateStep = -1;
        return;
    }

    // With 16 steps, a position of 5.3 quarter notes gives 21.2, which fmod takes to 5.2, step 5.
    // A position of -0.5 gives -2, which wraps to 14.
    auto position = timing.isPlaying ? std::fmod (gateStepsPerQuarterNote * timing.ppqPosition, (double) gateStepCount)
                                     : masterEffects.getFreeRunningGatePosition();
    if (position < 0.0)
        position += gateStepCount;
    // The modulo folds a position that reaches gateStepCount after the wrap back to step 0.
    const auto step = (int) position % gateStepCount;
    // Retriggering happens once when a step is entered, not once per piece within it.
    if (step == lastGateStep)
        return;

    lastGateStep = step;
    const auto level = juce::roundToInt (gateStepValues[(size_t) step]->load());
    // Steps with retrigger off, or with a level that rounds to 0 or less, retrigger nothing.
    if (gateRetrigValues[(size_t) step]->load() < 0.5f || level <= 0)
        return;

    for (int i = 0; i < synth.getNumVoices(); ++i)
    {
        // The voice lock is taken and released once per voice inside the loop.
        const juce::ScopedLock lock (synth.getVoiceLock());
        auto* voice = dynamic_cast<SynthVoice*> (synth.getVoice (i));
        // A voice is retriggered only if it is active, its key is still down and its level has
        // fallen below the threshold.
        if (voice != nullptr && voice->getAmpLevel() < retriggerLevelThreshold && voice->isVoiceActive()
            && voice->isKeyDown())
            voice->retriggerEnvelopes();
    }
}

void AmbrelProcessor::renderSynthOversampled (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi)
{
    const auto numSamples = buffer.getNumSamples();
    // Limited to the prepared channel count (at least 1), because the oversampler was built for
    // that many channels.
    const auto numChannels = (size_t) juce::jmin (buffer.getNumChannels(), juce::jmax (preparedNumChannels, 1));
    juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), numChannels, (size_t) numSamples);

    // The synth renders into a cleared buffer, so an upsampled copy of the input would never be heard:
    // the oversampler is asked for its buffer alone (an upsampling of no samples), not to filter the input.
    auto upsampled = synthOversampler->processSamplesUp (block.getSubBlock (0, 0));
    // Never more channels than the local pointer array holds.
    const auto upChannels = (int) juce::jmin (upsampled.getNumChannels(), (size_t) maxOversampledChannels);
    std::array<float*, maxOversampledChannels> channelPointers {};
    for (int channel = 0; channel < upChannels; ++channel)
        channelPointers[(size_t) channel] = upsampled.getChannelPointer ((size_t) channel);

    // Twice as many frames as the piece, matching the doubled rate.
    juce::AudioBuffer<float> oversampled (channelPointers.data(), upChannels, 2 * numSamples);
    oversampled.clear();

    oversampledMidi.clear();
    for (const auto metadata : midi)
        oversampledMidi.addEvent (metadata.data, metadata.numBytes, 2 * metadata.samplePosition);

    synth.renderNextBlock (oversampled, oversampledMidi, 0, 2 * numSamples);
    // Filters and halves the rendered audio back into the piece's own channels.
    synthOversampler->processSamplesDown (block);
}

void AmbrelProcessor::updateOutputLevel (const juce::AudioBuffer<float>& buffer)
{
    float peak = 0.0f;
    // A buffer known to be cleared counts as silence without being scanned.
    if (! buffer.hasBeenCleared())
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            peak = juce::jmax (peak, buffer.getMagnitude (channel, 0, buffer.getNumSamples()));

    const auto old = outputLevel.load (std::memory_order_relaxed);
    // A higher peak is taken at once; otherwise the level eases toward the peak, so 1.0 followed
    // by silence reads 0.85, then 0.7225.
    outputLevel.store (peak > old ? peak : old * 0.85f + peak * 0.15f, std::memory_order_relaxed);
}

juce::BigInteger AmbrelProcessor::getMappedNotes() const
{
    const juce::ScopedLock lock (zoneListLock);
    juce::BigInteger notes;
    // In Synth mode every note plays, so no zone mapping is reported.
    if (currentEngine.load() == EngineMode::Synth)
        return notes;

    for (const auto& zone : zones)
        for (int note = juce::jmax (zone.loKey, 0); note <= juce::jmin (zone.hiKey, 127); ++note)
            notes.setBit (note);
    return notes;
}

int AmbrelProcessor::addZoneFromFile (const juce::String& path, int loKey, int hiKey, int rootNote)
{
    const juce::ScopedLock lock (zoneListLock);
    if (! juce::File::isAbsolutePath (path))
        return -1;

    const juce::File file (path);
    // The file is added only if a reader can open it as audio; otherwise -1 is returned and the
    // list is unchanged.
    if (SampleFileReader (formatManager, file).get() == nullptr)
        return -1;

    SampleZone zone;
    zone.filePath = path;
    zone.name = zoneNameFromPath (path);
    zone.rootNote = juce::jlimit (0, 127, rootNote);
    zone.loKey = juce::jlimit (0, 127, loKey);
    // The top key is never below the bottom key: lo 60 and hi 50 give a zone of 60..60.
    zone.hiKey = juce::jlimit (zone.loKey, 127, hiKey);
    zone.loVel = 1;
    zone.hiVel = 127;
    // The first sample of an empty list is a new instrument, not an edit of the preset's.
    if (zones.empty())
        presetManager.currentPresetName.markUnsaved();
    zones.push_back (zone);
    rebuildSampler();
    // Returns the new zone's index, which is always the last one.
    return (int) zones.size() - 1;
}

void AmbrelProcessor::removeZone (int index)
{
    const juce::ScopedLock lock (zoneListLock);
    if (! juce::isPositiveAndBelow (index, (int) zones.size()))
        return;
    zones.erase (zones.begin() + index);
    rebuildSampler();
}

void AmbrelProcessor::updateZone (int index, const SampleZone& zone)
{
    const juce::ScopedLock lock (zoneListLock);
    if (! juce::isPositiveAndBelow (index, (int) zones.size()))
        return;
    zones[(size_t) index] = limitZoneFields (zone);
    rebuildSampler();
}

std::vector<int> AmbrelProcessor::getZonesForNote (int note) const
{
    const juce::ScopedLock lock (zoneListLock);
    std::vector<int> indices;
    for (int i = 0; i < (int) zones.size(); ++i)
        if (coversNote (zones[(size_t) i], note))
            indices.push_back (i);
    return indices;
}

void AmbrelProcessor::setNoteGain (int note, float gain)
{
    const juce::ScopedLock lock (zoneListLock);
    // NaN or an infinite gain falls back to 1.0, then the value is clamped to 0..2.
    const auto limited = juce::jlimit (0.0f, 2.0f, std::isfinite (gain) ? gain : 1.0f);
    for (auto& zone : zones)
        if (coversNote (zone, note))
            zone.gain = limited;
    // The sampler's sounding gain is set directly, so no rebuild or reload is needed.
    sampler.setGainForNote (note, limited);
    stateChanges.noteChange();
}

float AmbrelProcessor::getNoteGain (int note) const
{
    const juce::ScopedLock lock (zoneListLock);
    for (const auto& zone : zones)
        if (coversNote (zone, note))
            return zone.gain;
    // A note that no zone covers reads as unity gain.
    return 1.0f;
}

void AmbrelProcessor::stopSampleLoader()
{
    // The generation that loader tasks are planned with is bumped before the thread is joined.
    ++loaderGeneration;
    if (loaderThread.joinable())
        loaderThread.join();
}

void AmbrelProcessor::clearZones()
{
    const juce::ScopedLock lock (zoneListLock);
    // Emptied, the instrument plays no preset's sound any more.
    if (! zones.empty())
        presetManager.currentPresetName.markUnsaved();
    zones.clear();
    // The loader is stopped before the sounds are retired, so it cannot add sounds for the cleared
    // list afterwards.
    stopSampleLoader();
    sampler.retireAllSounds();
    hasZones = false;
    stateChanges.noteChange();
}

void AmbrelProcessor::rebuildSampler()
{
    const juce::ScopedLock lock (zoneListLock);
    stateChanges.noteChange();
    // The task gets this generation, and the lambda captures it by value along with the planned
    // task.
    const auto generation = ++loaderGeneration;
    if (loaderThread.joinable())
        loaderThread.join();

    sampler.retireAllSounds();
    hasZones = ! zones.empty();
    // An empty list leaves the sampler with no sounds and starts no thread.
    if (zones.empty())
        return;

    loaderThread = std::thread ([this, task = SampleLoader::planTask (zones, generation)] { sampleLoader.run (task); });
}

void AmbrelProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto xml = parameters.copyState().createXml();
    if (xml == nullptr)
        return;

    {
        // Zones and harmonics of one moment, whatever the message thread edits meanwhile.
        const juce::ScopedLock lock (zoneListLock);
        writeZonesToXml (*xml);
        writeHarmonicsToXml (*xml);
    }
    const auto current = presetManager.currentPresetName.getWhole();
    xml->setAttribute (currentPresetAttribute, current.name);
    // Removed before it is set again, so a copy of the state never keeps a stale unsaved mark.
    xml->removeAttribute (unsavedSoundAttribute);
    if (current.unsaved)
        xml->setAttribute (unsavedSoundAttribute, 1);
    copyXmlToBinary (*xml, destData);
}

void AmbrelProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Returns null for data it cannot read, and then nothing is changed.
    const auto xml = StateBlob::read (data, sizeInBytes, parameters);
    if (xml == nullptr)
        return;

    {
        const juce::ScopedLock lock (zoneListLock);
        loadZonesFromXml (xml->getChildByName (ZoneXml::tagName));
        readHarmonicsFromXml (xml.get());
    }
    // State without the preset attribute leaves the current name as it is.
    if (xml->hasAttribute (currentPresetAttribute))
        presetManager.currentPresetName.restore ({ xml->getStringAttribute (currentPresetAttribute),
                                                   xml->getBoolAttribute (unsavedSoundAttribute) });
    xml->removeAttribute (unsavedSoundAttribute);

    // Zones and harmonics have already been applied, so they are removed and the parameter tree
    // receives only parameter state.
    xml->deleteAllChildElementsWithTagName (ZoneXml::tagName);
    xml->deleteAllChildElementsWithTagName (HarmonicsXml::tagName);
    ParameterStateSanitiser::sanitise (*xml, parameters);
    parameters.replaceState (juce::ValueTree::fromXml (*xml));
}

void AmbrelProcessor::writeZonesToXml (juce::XmlElement& root) const
{
    const juce::ScopedLock lock (zoneListLock);
    ZoneXml::writeZones (root, zones);
}

void AmbrelProcessor::writeHarmonicsToXml (juce::XmlElement& root) const
{
    const juce::ScopedLock lock (zoneListLock);
    HarmonicsXml::writeHarmonics (root, harmonics);
}

void AmbrelProcessor::loadZonesFromXml (const juce::XmlElement* samplerZones)
{
    const juce::ScopedLock lock (zoneListLock);
    zones = ZoneXml::readZones (samplerZones);
    rebuildSampler();
}

void AmbrelProcessor::readHarmonicsFromXml (const juce::XmlElement* root)
{
    setHarmonics (HarmonicsXml::readHarmonics (root));
}

std::vector<float> AmbrelProcessor::getHarmonics() const
{
    const juce::ScopedLock lock (zoneListLock);
    return harmonics;
}

void AmbrelProcessor::setHarmonics (const std::vector<float>& values)
{
    const juce::ScopedLock lock (zoneListLock);
    harmonics = values;
    harmonicBank.rebuild (harmonics.data(), (int) harmonics.size());
    stateChanges.noteChange();
}

void AmbrelProcessor::setRandomSeeds (juce::int64 seed)
{
    // With seed s, the voices get s+1, s+2 and so on, and the probe and performance stage take the
    // next two, so no two share a seed.
    auto seedVoices = [&seed] (juce::Synthesiser& engine)
    {
        for (int i = 0; i < engine.getNumVoices(); ++i)
        {
            if (auto* voice = dynamic_cast<SynthVoice*> (engine.getVoice (i)))
                voice->setRandomSeed (++seed);
            else if (auto* samplerVoice = dynamic_cast<VeskSamplerVoice*> (engine.getVoice (i)))
                samplerVoice->setRandomSeed (++seed);
        }
    };
    seedVoices (synth);
    seedVoices (sampler);
    gainProbe.setRandomSeed (++seed);
    midiPerformance.setRandomSeed (++seed);
}

float AmbrelProcessor::measurePresetGain()
{
    return gainProbe.measure ([this] (VeskSynthesiser& probe) { pushSynthParameters (probe); }, rawValue ("COMP_AMOUNT"));
}

float AmbrelProcessor::measurePresetPeakDecibels()
{
    const auto level = gainProbe.measureLevel ([this] (VeskSynthesiser& probe) { pushSynthParameters (probe); });
    return juce::Decibels::gainToDecibels (level.peak);
}

std::shared_future<float> AmbrelProcessor::startMeasuringPresetGain()
{
    // The pool is created on first use and kept for later measurements.
    if (gainMeasurements == nullptr)
        gainMeasurements = std::make_unique<GainMeasurementPool> (parameterIds, GainMeasurementPool::workersForThisMachine());
    return gainMeasurements->measure (capturePatch());
}

PatchSnapshot AmbrelProcessor::capturePatch() const
{
    PatchSnapshot patch;
    patch.rawValues.reserve (parameterRawValues.size());
    // Values follow the order of parameterIds, which the pool was built with.
    for (const auto* value : parameterRawValues)
        patch.rawValues.push_back (value->load (std::memory_order_relaxed));
    patch.smoothedBright = smoothedBright.load();
    patch.smoothedMotion = smoothedMotion.load();
    patch.smoothedPresence = smoothedPresence.load();
    patch.hostBpm = hostBpm.load();
    patch.harmonics = getHarmonics();
    patch.voiceSeed = gainProbe.getRandomSeed();
    return patch;
}

void AmbrelProcessor::applyPresetExtras (const juce::XmlElement* root)
{
    if (root == nullptr)
    {
        // A preset without extras empties the zones and harmonics instead of keeping the last
        // instrument's.
        loadZonesFromXml (nullptr);
        setHarmonics ({});
        return;
    }
    loadZonesFromXml (ZoneXml::largestZoneList (*root));
    readHarmonicsFromXml (root);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new AmbrelProcessor();
}
