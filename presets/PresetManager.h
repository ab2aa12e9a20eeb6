#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "presets/CurrentPresetName.h"
#include "presets/GeneratorOptions.h"
#include "presets/PresetGenerator.h"
#include "presets/PresetFolder.h"
#include "presets/PresetInfo.h"
#include "presets/ReplaceablePresets.h"

#include <functional>
#include <future>
#include <map>
#include <vector>

// The preset library: one XML file per preset in one flat folder shared by the standalone
// program and the plug-in. A preset holds the whole parameter tree plus the extras that the
// processor adds through the hooks (sampler zones, additive harmonics). Used from the message
// thread only (and from the thread that constructs the processor).
class PresetManager
{
    enum class ZoneList { kept, keptOutsideSynthMode };

public:
    // Creates the presets folder when it is missing and runs the gate migration.
    explicit PresetManager (juce::AudioProcessorValueTreeState& tree);

    static juce::File getPresetsFolder();
    void ensurePresetsFolder();

    // Writes the current state as the named preset (the name trimmed), which becomes the current preset
    // once written. A write leaves the whole new file or the old one as it was. Fails, with the reason,
    // when the name is refused or the file was not written; the current preset and its mark stay then.
    juce::Result savePreset (const juce::String& name);
    // The save under the name of another preset: the new file is written and flushed first, then the other
    // preset's bytes are kept in the Replaced folder, and only then does the new file take the name, so the
    // name holds the old preset or the new one at every moment. The new file keeps that name's favourite
    // mark. When a step fails the other preset stays as it was.
    juce::Result savePresetReplacing (const juce::String& name);
    juce::Result saveProtectedPreset (const juce::String& name, bool distributable, const juce::String& source);
    // What becomes of the file a save replaces: gone, or its bytes kept in the Replaced folder.
    enum class OldFile { replaced, kept };

    // Writes a protected preset made apart from the live sound (a library instrument, a downloaded kit):
    // the parameter state given, the extras writeExtras appends, the protected metadata, exactly as
    // saveProtectedPreset would write that sound. The current preset stays what it was.
    juce::Result writeProtectedPresetApart (const juce::String& name, const juce::ValueTree& parameterState,
                                            const std::function<void (juce::XmlElement&)>& writeExtras,
                                            bool distributable, const juce::String& source, OldFile oldFile = OldFile::replaced);
    // Saves a preset that the instrument made itself (the generator, sound matching). A Synth-mode one
    // holds an empty zone list, like the factory set: loading it later must not swap the user's sampler
    // zones for whatever pack happened to be loaded when it was made.
    juce::Result saveMadePreset (const juce::String& name);
    // The two halves of saveMadePreset, for the generator, which builds a preset's file from the live
    // state at once and writes it when its measured gain is in, while the live state has moved on. The
    // write takes the name, or the first of its counter forms (" (2)", " (3)", ...) that no file holds,
    // never replacing a file another process put there a moment before; a name held by one of the
    // presets the run replaces is written over that preset, whose bytes are kept in the Replaced folder
    // (unless they are the same bytes). The name written becomes the current preset.
    std::unique_ptr<juce::XmlElement> madePresetXml() const { return presetXml (ZoneList::keptOutsideSynthMode); }
    juce::Result writeMadePreset (const juce::String& name, const juce::XmlElement& root, ReplaceablePresets& replaceable);
    // The root a save of this sound writes (its parameter state and the extras writeExtras appends),
    // for a worker that writes presets of sounds made apart from the live one; as a save does not, the
    // worker leaves what the list shows of the presets it wrote to rememberInfo on the message thread.
    static std::unique_ptr<juce::XmlElement> savedPresetXml (const juce::ValueTree& parameterState,
                                                             const std::function<void (juce::XmlElement&)>& writeExtras);
    void rememberInfo (const std::map<juce::String, PresetInfo>& written);

    // Replaces the parameter state and the extras from the file; a missing or unreadable file,
    // or a refused name, changes nothing. True when the preset became the sound.
    bool loadPreset (const juce::String& name);

    // Cached facts of a preset; the defaults (Synth, not favourite, unprotected, distributable)
    // for a name without a readable file.
    PresetInfo getPresetInfo (const juce::String& name);
    int getPresetMode (const juce::String& name) { return getPresetInfo (name).mode; }
    bool isPresetFavourite (const juce::String& name) { return getPresetInfo (name).favourite; }
    bool isPresetProtected (const juce::String& name) { return getPresetInfo (name).isProtected; }
    bool isPresetDistributable (const juce::String& name) { return getPresetInfo (name).distributable; }

    juce::StringArray getPresetNames() const;
    // The names whose mode is that of the current preset, or all names when none is.
    juce::StringArray getPresetNamesForCurrentMode();

    // Step through the current mode's list, wrapping, and load; the index of the loaded name in
    // getPresetNames, -1 when there is nothing to load.
    int loadPreviousPreset() { return loadNeighbour (-1); }
    int loadNextPreset() { return loadNeighbour (1); }

    // Fails, with the reason, when the preset could not be read or written back.
    juce::Result setPresetFavourite (const juce::String& name, bool favourite);
    // Deletes the preset's file. Fails, with the reason, when the file could not be deleted; the preset
    // then stays, and so does the current preset.
    juce::Result deletePreset (const juce::String& name);
    // Takes the preset out of the list without losing it: its file moves into the Replaced folder.
    // Fails, with the reason, when there was no file to move or it could not be moved.
    juce::Result movePresetAside (const juce::String& name);
    // The folder that presets taken out of the list by a bulk job or a clear go to.
    juce::File getReplacedFolder() const;
    // Gives the preset the new name (trimmed); a preset of that name moves into the Replaced folder. A
    // name the file system takes for the preset's own (one differing only in letter case where case is
    // ignored) is a rename like any other, and nothing moves aside.
    // Fails, with the reason, when the new name is refused or unchanged, the preset is missing or the
    // move failed.
    juce::Result renamePreset (const juce::String& oldName, const juce::String& newName);

    // The loudness gain of the current synth settings; callers ask only when onMeasureGain is set.
    float measureGain();

    bool presetFileExists (const juce::String& name) const;
    // Whether a preset file of the name exists that is not the other preset's file: a rename of other
    // to name would replace it.
    bool isAnotherPreset (const juce::String& name, const juce::String& other) const;

    // Makes and saves a set of generated presets on the live tree, which ends at the last one; that
    // preset becomes the current one. Unless adding to the existing presets, the run replaces the
    // generated presets of the same kind (drum kits or the others; a run of all types also its own kit):
    // it writes over those whose names it takes and moves the rest aside once every preset of the run is
    // written. False when a preset was not written or one it replaces could not be moved aside.
    bool generatePresets (const GeneratorOptions& options);

    // The same run in steps, for a caller that must keep its thread responsive: startGenerating notes what
    // the run replaces and returns the run; each generateNext takes one step of it (making a preset, or
    // waiting for a measurement, then saving, no later than the time given past its first file; at the
    // end, moving aside what it replaced, as long) and says whether the run goes on. A run dropped part
    // way leaves
    // complete presets only, and every preset it did not write over still in the list.
    std::unique_ptr<PresetGenerator> startGenerating (const GeneratorOptions& options);
    bool generateNext (PresetGenerator& run, PresetGenerator::Deadline endBy = std::nullopt);
    // How many presets a run with these options replaces, and how many of them are kits that an earlier
    // run of all types made beside its synth presets.
    int countPresetsReplacedBy (const GeneratorOptions& options);
    int countOwnKitsReplacedBy (const GeneratorOptions& options);

    // Why a name given to a save or a rename cannot be a preset's name, in words a dialog shows (the
    // names' one rule, then: its file must lie directly in the presets folder); empty when it can.
    juce::String nameProblem (const juce::String& name) const;

    // Switches the step gate off in every Sampler and Drum preset, once per presets folder (again at the
    // next start when a preset could not be written).
    void runGateFixMigration();
    // The moment the start-up jobs of this construction stop waiting for the folder lock.
    juce::uint32 getStartupLockDeadline() const noexcept { return folderLockDeadline; }
    // Replaces the synth presets that are not favourites (and every preset file that does not parse) by
    // the factory set, whenever the folder lacks the current factory set's marker, and leaves the sound
    // and the current preset's name as they were. Like a replacing generator run it writes first and
    // moves aside only what it replaced; a preset that already holds the set's bytes is left as it is, so
    // a start that retries the install keeps no second copy. The marker is written only when every
    // preset of the set was.
    // Runs after the hooks are set: it measures and saves through them.
    void installFactoryPresets();
    // Why the factory install of this construction left the set incomplete ("12 of 201 presets could not
    // be written: the disk is full"), given once so that the window tells it once; empty when it did not.
    juce::String takeFactoryInstallProblem();
    // Moves the generated, non-favourite Synth-mode presets of one kind (the "Drums - " kits or the
    // others) into the Replaced folder.
    void removeGeneratedPresets (bool drumKits);

    std::function<float()> onMeasureGain;
    // Starts the same measurement on a worker thread (the current settings are copied at the call) and
    // returns at once; the generator measures many presets at a time through it when it is set.
    std::function<std::shared_future<float>()> onStartMeasuringGain;
    std::function<void (const std::vector<float>&)> onSetHarmonics;
    std::function<void (juce::XmlElement&)> onWriteExtras;
    std::function<void (const juce::XmlElement*)> onReadExtras;

    CurrentPresetName currentPresetName { initPresetName };

    static constexpr const char* initPresetName = "Init";

private:
    juce::Result writePreset (const juce::String& name, ZoneList zoneList);
    enum class Favourite { asTheNameHasIt, marked };
    enum class Written { becomesCurrent, keepsCurrent };
    juce::Result writeNamed (const juce::String& name, const juce::XmlElement& root, Favourite favourite, OldFile oldFile,
                             Written written = Written::becomesCurrent);
    juce::Result writeKeepingOld (const juce::File& file, const juce::XmlElement& root);
    // A rename to the name of another file, which moves into the Replaced folder.
    juce::Result renameOntoOther (const juce::File& source, const juce::File& destination, const juce::String& target);
    std::unique_ptr<PresetGenerator> startRun (const GeneratorOptions& options, ReplaceablePresets replaceable);
    // Once every preset of a run is written, what it replaced and took no name from moves aside: all of
    // it, or when a time is given at least one and no more once it has passed. True once none is left.
    bool finishRun (PresetGenerator& run, PresetGenerator::Deadline endBy);
    // The current state as a preset file's root: parameters, extras and the pending metadata.
    std::unique_ptr<juce::XmlElement> presetXml (ZoneList zoneList) const;
    // A parameter state as a preset file's root, with the extras writeExtras appends in place of any
    // the state carried.
    static std::unique_ptr<juce::XmlElement> rootWithExtras (const juce::ValueTree& parameterState,
                                                             const std::function<void (juce::XmlElement&)>& writeExtras);
    bool isSynthMode() const;

    juce::StringArray namesOfCurrentMode (const juce::StringArray& allNames);
    // Every preset file directly in the folder, in the order the file system gives.
    juce::Array<juce::File> presetFiles() const;
    juce::Array<juce::File> generatedPresetFiles (bool drumKits);
    juce::Array<juce::File> presetFilesReplacedBy (const GeneratorOptions& options);
    juce::Array<juce::File> ownKitFilesReplacedBy (const GeneratorOptions& options);
    juce::Array<juce::File> unfavouredSynthPresetFiles();
    int loadNeighbour (int direction);
    // A preset whose file is gone: its cached facts go, and it stops being the current preset.
    void forgetPreset (const juce::String& name);

    juce::AudioProcessorValueTreeState* parameterTree;
    PresetFolder folder;
    // The start-up jobs of one construction wait for the folder lock together, never longer than this.
    const juce::uint32 folderLockDeadline;
    std::map<juce::String, PresetInfo> infoCache;
    juce::String factoryInstallProblem;

    bool pendingGenerated = false;
    bool pendingProtected = false;
    bool pendingDistributable = true;
    juce::String pendingSource;

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};
