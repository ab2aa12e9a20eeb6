#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include "engine/common/EngineTypes.h"
#include "engine/synth/HarmonicWavetableBank.h"
#include "engine/common/HostTiming.h"
#include "engine/effects/MasterEffects.h"
#include "engine/midi/MidiPerformance.h"
#include "engine/common/ParameterLayout.h"
#include "engine/processor/GainMeasurementPool.h"
#include "engine/processor/ParameterPush.h"
#include "engine/processor/PresetGainProbe.h"
#include "engine/processor/StateChangeCount.h"
#include "engine/sampler/SampleLoader.h"
#include "engine/sampler/SampleZone.h"
#include "engine/sampler/VeskSampler.h"
#include "engine/synth/VeskSynthesiser.h"
#include "presets/AIPresetGenerator.h"
#include "presets/PresetManager.h"
#include "content/ContentImports.h"
#include "content/PackDownloadWorker.h"
#include "content/SfzSampleReport.h"

#include <array>
#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

class PackImports;

class AmbrelProcessor : public juce::AudioProcessor
{
public:
    static constexpr int numSynthVoices = 8;
    static constexpr int numSamplerVoices = 48;
    static constexpr int maxOversampledChannels = 8;
    // Prepared for when a host announces no maximum block size (0 or below): the standalone wrapper's first size.
    static constexpr int defaultBlockSize = 512;

    AmbrelProcessor();
    ~AmbrelProcessor() override;

    const juce::String getName() const override { return "Ambrel"; }
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Notes inside at least one zone's key range; empty while the synth engine plays.
    juce::BigInteger getMappedNotes() const;
    juce::MidiKeyboardState& getKeyboardState() noexcept { return keyboardState; }

    EngineMode getCurrentEngine() const noexcept { return currentEngine.load(); }
    // Tempo of the last block, for threads other than the audio thread.
    double getHostBpm() const noexcept { return hostBpm.load(); }

    // Writes the current parameters into the synthesiser's voices; the tempo comes from the last block,
    // never from the play head, so this also serves synthesisers rendered off the audio thread.
    void pushSynthParameters (VeskSynthesiser& target);

    // The zone list, edited on the message thread only; every change rebuilds the sampler.
    int addZoneFromFile (const juce::String& path, int loKey, int hiKey, int rootNote);
    void removeZone (int index);
    void updateZone (int index, const SampleZone& zone);
    std::vector<int> getZonesForNote (int note) const;
    void setNoteGain (int note, float gain);
    float getNoteGain (int note) const;
    // Hands the zone list to read under its lock, unless another thread holds the lock (a host
    // restoring a state, an import): then it returns false at once. For pollers on the message thread,
    // which would rather show the zones one tick later than wait while the host's thread restores.
    template <typename Reader>
    bool readZonesWithoutWaiting (Reader&& read) const
    {
        const juce::ScopedTryLock lock (zoneListLock);
        if (! lock.isLocked())
            return false;
        read (std::as_const (zones));
        return true;
    }
    void clearZones();
    void rebuildSampler();
    const SampleLoader& getSampleLoader() const noexcept { return sampleLoader; }
    const VeskSampler& getSampler() const noexcept { return sampler; }
    // Advances with every rebuild of the sampler and every clearing of the zones.
    int getLoaderGeneration() const noexcept { return loaderGeneration.load(); }
    // Advances with every change of what a state holds: parameters, the parameter tree, the zone list
    // (every change of it rebuilds or clears the sampler, or sets a note's gain) and the harmonics.
    juce::uint32 getStateChangeCount() const noexcept { return stateChanges.get(); }

    // The extras that states and presets carry besides the parameters.
    void writeZonesToXml (juce::XmlElement& root) const;
    void writeHarmonicsToXml (juce::XmlElement& root) const;
    void loadZonesFromXml (const juce::XmlElement* samplerZones);
    void readHarmonicsFromXml (const juce::XmlElement* root);
    void setHarmonics (const std::vector<float>& values);
    void applyPresetExtras (const juce::XmlElement* root);

    // Fixes every random number the instrument draws (voices, loudness probe, arpeggiator), so that
    // renders repeat exactly; tests and offline comparisons use it.
    void setRandomSeeds (juce::int64 seed);

    // The GAIN (0.05..0.62) that makes the current synth patch about as loud as every other preset.
    float measurePresetGain();
    // The same measurement of the current synth patch, made on a worker thread while the caller goes on
    // (the patch is copied now); the same patch gives the same gain either way.
    std::shared_future<float> startMeasuringPresetGain();
    // How high the same held chord of the current synth patch peaks, in decibels full scale.
    float measurePresetPeakDecibels();
    std::vector<float> getHarmonics() const;

    // Instrument content (content/): what turns files into zones, kits and presets.
    // Puts envelope, filter, modulation and effect parameters to neutral values before a sample-based
    // preset or kit is built; MODE is left to the caller.
    void applySampleModeDefaults();

    // Builds a Synth preset that imitates the audio file and saves it as "Match - " + its name;
    // returns the preset's name, or "" when the file could not be read (then nothing changed). The
    // sound stays live when its preset could not be written; saved, when given, then holds why.
    juce::String matchSoundToFile (const juce::String& path, juce::Result* saved = nullptr);

    // Drum kits. The Instruments folder holds the downloaded packs, one folder per pack; not created here.
    static juce::File getInstrumentsFolder();
    // The General MIDI drum note of a sample file, from its folders, its name, then its sound; -1 unknown.
    int classifyDrumSample (const juce::String& path);
    // One zone per note from the files, sorted by path; the first file of a note wins. A file the sample
    // reader cannot open is skipped, and counted in notAudio when that is given. Once stopRequested, when
    // given, is set, it ends with no kit.
    std::vector<SampleZone> buildDrumKitFromFiles (const juce::Array<juce::File>& files, int& mapped, int& skipped,
                                                   int* notAudio = nullptr, const std::atomic<bool>* stopRequested = nullptr);
    // Makes a folder the current kit in Drum mode: its DrumGizmo kit, else (also when that kit maps
    // nothing) its loose samples. notAudio, when given, counts the loose files that are not audio.
    void loadDrumKit (const juce::String& folderPath, int& mapped, int& skipped, int* notAudio = nullptr);
    // What the import of a downloaded kit made: how many of its instruments became pads, and the name of
    // the preset that was there already (then nothing was written).
    struct KitImport
    {
        int pads = 0, instruments = 0;
        juce::String existingPreset;
    };
    // Saves the DrumGizmo kit of a downloaded pack as the protected preset "Drums - " + name, leaving the
    // user's parameters, zones and current preset as they were. An error text, or empty on success
    // (also when that preset exists already and is left untouched); what was made goes into made.
    juce::String importDrumGizmoKit (const juce::String& packFolder, const juce::String& name, bool distributable,
                                     const juce::String& source, KitImport* made = nullptr);
    // Turns a folder tree of one-shots into Drum presets, one kit around every kick of each kit group.
    // Files the sample reader cannot open take no part, and are counted in notAudio when that is given.
    // A kit saved by an earlier import of the library is not saved again (alreadyThere counts those, when
    // given); kits whose preset could not be written are named in notWritten ("3 kits could not be
    // written: the disk is full"), when given. The last kit stays playing under its preset's name, or
    // marked unsaved when no preset holds it.
    void importDrumLibrary (const juce::String& folderPath, int& presetsSaved, int& zonesSaved, int* notAudio = nullptr,
                            juce::String* notWritten = nullptr, int* alreadyThere = nullptr);

    // Instrument packs: whether one is installed, and the blocking download a worker thread runs.
    // They touch files only.
    static bool isPackInstalled (const juce::String& folderName);
    static juce::String downloadPack (const juce::String& address, const juce::String& folderName, bool drumKit,
                                      const std::atomic<bool>* stopRequested = nullptr);
    PackDownloadWorker& getDownloadWorker() noexcept { return downloadWorker; }
    // Downloads and the imports that follow them: they belong to the processor, not to the editor.
    PackImports& getPackImports() noexcept { return *packImports; }
    // The imports the editor starts (a folder, a kit, a library, an SFZ), one at a time on a thread of
    // their own.
    ContentImports& getContentImports() noexcept { return contentImports; }

    // Writes a protected Sampler preset for every SFZ instrument found that has none yet, leaving
    // the parameters, zones and current preset as they were.
    void buildInstrumentLibrary();

    // SFZ instruments. parseSfz fills zonesOut (or leaves the reason in sfzError) and touches nothing
    // else; loadSfzIntoSampler makes the parsed zones the zone list and switches to Sampler mode, and
    // returns the number of zones, or -1 with nothing changed. A region whose sample does not open as
    // audio gives no zone (sfzSamples counts it). An SFZ inside a pack folder under the
    // Instruments folder reaches only samples inside that pack; one picked by hand reaches any file.
    bool parseSfz (const juce::File& sfzFile, std::vector<SampleZone>& zonesOut);
    int loadSfzIntoSampler (const juce::File& sfzFile);
    // Makes parsed SFZ zones the zone list, as loadSfzIntoSampler does once they are read.
    int playSfzZones (std::vector<SampleZone> parsed);

    // Folders of samples without a mapping file: each file goes to its root note, from its name or
    // else from its pitch. The folder import appends one-key zones; the library import saves one
    // Sampler preset per folder that holds audio.
    void importSampleFolder (const juce::File& folder, int& added, int& skipped);
    void importSampleLibrary (const juce::File& folder, int& presetsSaved, int& samplesMapped);
    // Empty once stopRequested is set: a root found by pitch takes a while per file.
    std::vector<SampleZone> buildAutoMappedZones (const juce::Array<juce::File>& files, int& mapped,
                                                  const std::atomic<bool>* stopRequested = nullptr);

    juce::AudioProcessorValueTreeState parameters;
    PresetManager presetManager;
    // Built after the tree it writes and destroyed before it; its destructor ends a running request
    // and silences replies still on their way to the message thread.
    AIPresetGenerator aiGenerator;

    std::atomic<bool> hasZones { false };
    // Edited on the message thread; a host may save and restore the state on a thread of its own, so
    // every reader and writer of the zone list and the harmonics holds this lock.
    juce::CriticalSection zoneListLock;
    std::vector<SampleZone> zones;
    juce::String sfzError;
    // What the last parseSfz dropped for its samples, whether it succeeded or not.
    SfzSampleReport sfzSamples;
    juce::MidiKeyboardState keyboardState;
    juce::AudioFormatManager formatManager;

    std::atomic<bool> resetRequested { false };
    std::atomic<int> pendingModWheel { -1 };
    std::atomic<float> outputLevel { 0.0f };
    std::atomic<int> playingGateStep { -1 };

    HarmonicWavetableBank harmonicBank;

    std::atomic<float> smoothedBright { 0.5f }, smoothedMotion { 0.5f }, smoothedSpace { 0.5f },
        smoothedPresence { 0.5f };

private:
    void setupSynthVoices();
    void setupSamplerVoices();
    void cacheIndexedParameters();
    PatchSnapshot capturePatch() const;
    void connectPresetHooks();
    void stopSampleLoader();

    float rawValue (const char* parameterId) const;
    void copyEventsOfPiece (const juce::MidiBuffer& midi, int numSamples, int start, int length);
    void processPiece (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, const HostTiming& timing);
    void selectEngine (EngineMode engine);
    void honourResetRequest (const juce::MidiBuffer& midi);
    int writableFrames (int numSamples) const;
    void releaseOnScreenKeys();
    void updateFlagsAndMacros();
    void pushSamplerParameters();
    void renderSynth (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, const HostTiming& timing);
    void retriggerQuietVoicesOnGateStep (const HostTiming& timing);
    void renderSynthOversampled (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi);
    void updateOutputLevel (const juce::AudioBuffer<float>& buffer);

    std::atomic<EngineMode> currentEngine { EngineMode::Synth };
    EngineMode lastRenderedEngine = EngineMode::Synth;
    std::atomic<double> hostBpm { HostTiming::fallbackBpm };

    VeskSynthesiser synth;
    VeskSampler sampler;
    PresetGainProbe gainProbe;
    // Every parameter's ID and raw value in the tree's order, as patch snapshots copy them.
    juce::StringArray parameterIds;
    std::vector<const std::atomic<float>*> parameterRawValues;
    // Made on the first measurement that runs beside the caller.
    std::unique_ptr<GainMeasurementPool> gainMeasurements;
    std::unique_ptr<juce::dsp::Oversampling<float>> synthOversampler;

    std::vector<float> harmonics;
    std::atomic<int> loaderGeneration { 0 };
    StateChangeCount stateChanges { *this, parameters };
    std::thread loaderThread;
    SampleLoader sampleLoader { formatManager, sampler, loaderGeneration };

    double preparedSampleRate = 44100.0;
    int preparedBlockSize = 512;
    int preparedNumChannels = 0;
    bool isPrepared = false;

    // Goes after the downloads: it hears of them and imports what they bring.
    std::unique_ptr<PackImports> packImports;
    // Declared late so it goes first: its destructor stops and joins running downloads.
    PackDownloadWorker downloadWorker;

    MidiPerformance midiPerformance;
    // Keys the host's MIDI holds down, as opposed to those of the on-screen keyboard and the pads.
    SoundingNotes hostHeldKeys;
    MasterEffects masterEffects;
    juce::MidiBuffer oversampledMidi;
    juce::MidiBuffer pieceMidi;
    int lastGateStep = -1;

    std::array<std::atomic<float>*, ParameterLayoutFamilies::numGateSteps> gateStepValues {};
    std::array<std::atomic<float>*, ParameterLayoutFamilies::numGateSteps> gateRetrigValues {};
    std::array<std::atomic<float>*, ParameterLayoutFamilies::numDrawbars> drawbarValues {};
    std::array<std::atomic<float>*, ParameterLayoutFamilies::numModSlots> modSourceValues {};
    std::array<std::atomic<float>*, ParameterLayoutFamilies::numModSlots> modDestValues {};
    std::array<std::atomic<float>*, ParameterLayoutFamilies::numModSlots> modAmountValues {};

    ParameterPush parameterPush { { ParameterPushSources::valuesOf (parameters), modSourceValues, modDestValues, modAmountValues, drawbarValues,
                                    smoothedBright, smoothedMotion, smoothedPresence, hostBpm, &harmonicBank } };

    // Declared last so it goes first: its destructor stops and joins a running import, which reads
    // through the format manager and the classifier.
    ContentImports contentImports;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmbrelProcessor)
};
