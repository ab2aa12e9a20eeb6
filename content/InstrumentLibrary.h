#pragma once

#include "content/DetachedPreset.h"
#include "content/InstrumentCategories.h"
#include "content/LibraryPresetOwners.h"
#include "content/PackScanMemory.h"
#include "content/PassedOverSfzFiles.h"
#include "engine/sampler/SampleOpenCheck.h"
#include "presets/PresetManager.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class AmbrelProcessor;

// Turns every SFZ instrument found under the known roots into a protected Sampler preset, once:
// presets that exist are never rewritten. Each preset is made apart from the live sound, so the
// user's parameters, zones, held notes and current preset are never touched.
class InstrumentLibrary
{
public:
    struct PackLicence
    {
        bool distributable = true;
        juce::String sourceUrl;
    };

    // What one pack gave in a run, so that a download can say why it made no new preset.
    struct PackOutcome
    {
        std::set<juce::String> presetsWritten;
        // Names the pack's instruments would have been saved under that presets held already.
        std::set<juce::String> existingPresets;
        // Why the first of its SFZ files that gave no zone gave none.
        juce::String firstError;
    };

    // The roots in scan order: the Instruments folder and the built-in folder. The working folder of
    // whatever host loads the plug-in is no root: its instruments could name any file.
    static std::vector<juce::File> defaultRoots();

    InstrumentLibrary (AmbrelProcessor& processor, std::vector<juce::File> roots);

    // The whole run at once.
    void build();

    // The same run in steps, for a caller that must keep its thread answering between them: start
    // collects and ranks the files (false when there are none, and nothing else happens), writeNext
    // takes up to fileCount more files (true while files remain), finish ends the run.
    bool start();
    bool writeNext (int fileCount);
    void finish();

    // The run's outcome for the pack in packFolder (a folder directly in a root); all zero when the run
    // took none of its files.
    PackOutcome outcomeOf (const juce::File& packFolder) const;

    static int scoreSfzFile (const juce::String& path);
    static juce::String cleanInstrumentName (const juce::File& sfzFile);
    // Reads the SFZ and the licence and read-me files of its folder and the folders above it, up to
    // its pack folder (the first folder below the root): never the root or anything above, which
    // hold other packs and the user's own files.
    static PackLicence scanPackLicence (const juce::File& sfzFile, const juce::File& root);
    // What the category keywords are matched against: the file's path below the root it was found
    // under, lower-cased, with a leading separator ("/strings/violin.sfz"). The folders above the root
    // are the user's own and must not decide what a pack is.
    static juce::String keywordPath (const juce::File& sfzFile, const juce::File& root);
    // Candidates from every root, best file of an instrument first.
    static juce::Array<juce::File> collectRankedSfzFiles (const std::vector<juce::File>& roots);
    // The plain parameter values a library preset sets, in the order they are set; every other
    // parameter keeps the user's value.
    static std::vector<std::pair<const char*, float>> presetValues (const InstrumentCategories::Mix& mix);

    static constexpr const char* markerFileName = ".pianopresets_v9";
    // One pack (a folder directly in a root, or a file there) gives at most this many presets.
    static constexpr int maxPresetsPerPack = 1000;

private:
    struct Candidate
    {
        juce::File file, root;
        juce::String pack;
        // The pack folder, or the root for a file lying loose in it.
        juce::File packArea;
        bool loose = false;
        juce::int64 arrival = 0;
        std::vector<InstrumentCategories::PlannedPreset> presets;
        // Names remembered from an earlier scan come without their mixes: those are worked out only for
        // a preset that is written.
        bool mixesKnown = false;
        // The file's pack changed since the last scan (or is not remembered): its files may have been
        // replaced under the presets they made.
        bool packChanged = false;
    };

    void moveOldLibraryPresets (const juce::File& presetsFolder);
    static void markOldPresetsMoved (const juce::File& presetsFolder);
    void planPresets();
    void collectCandidates();
    void takeFile (Candidate& candidate);
    bool writeInstrumentPreset (const Candidate& candidate, const juce::String& name, const InstrumentCategories::Mix& mix,
                                PresetManager::OldFile oldFile);
    // The preset of a parsed instrument, made apart from the live sound.
    juce::Result writeSamplerPreset (const juce::String& name, const std::vector<SampleZone>& zones,
                                     const InstrumentCategories::Mix& mix, const PackLicence& licence, PresetManager::OldFile oldFile);
    PackLicence licenceOf (const Candidate& candidate);

    AmbrelProcessor& processor;
    std::vector<juce::File> roots;
    std::vector<Candidate> candidates;
    size_t nextCandidate = 0;
    bool markerWasMissing = false;
    PassedOverSfzFiles passedOver;
    PackScanMemory packScans;
    // Made when the run's presets are planned; asks packScans' record.
    std::unique_ptr<LibraryPresetOwners> owners;
    std::map<juce::String, int> presetsOfPack, passedOverOfPack;
    std::map<juce::String, PackOutcome> outcomeOfPack;
    std::map<juce::String, juce::String> licenceTextOfFolder;
    // Made for the run's first preset: most runs find every preset written already.
    std::unique_ptr<DetachedPreset> presetApart;
    // The instruments of a pack share their samples: each is opened once in the run.
    SampleOpenCheck sampleCheck;
};
