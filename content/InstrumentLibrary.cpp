#include "content/InstrumentLibrary.h"

#include "content/ContentFiles.h"
#include "content/InstrumentPresetNames.h"
#include "content/LibraryPresetOwners.h"
#include "content/PackDownload.h"
#include "content/SfzImport.h"
#include "engine/processor/AmbrelProcessor.h"
#include "platform/FileKind.h"
#include "platform/WholeFileWrite.h"
#include "presets/PresetFolder.h"
#include "presets/PresetFolderLock.h"
#include "presets/ReplacedPresets.h"

#include <limits>
#include <string>
#include <sys/stat.h>
#include <unordered_set>

namespace
{
    // Caps for what is read at every processor construction: a pack's read-me or licence is small,
    // and a FIFO or a huge file must not hold up a host's plug-in scan.
    constexpr juce::int64 maxLicenceFileBytes = 256 * 1024;
    constexpr juce::int64 maxSfzFileBytes = 4 * 1024 * 1024;
    constexpr int licenceFoldersAbove = 3;

    constexpr const char* oldLibraryPrefixes[] = {
        "Pianos - ", "Guitars - ", "Woodwinds - ", "Brass - ", "Reed - ", "Strings - ", "Choir - ",
        "Percussion - ", "Organ - ", "Basses - ", "Sampled - ", "Grand Piano - ", "Upright Piano - ",
        "Honky-Tonk Piano"
    };

    int separatorCount (const juce::String& path)
    {
        int count = 0;
        for (auto c : path)
            count += (c == '/' || c == '\\') ? 1 : 0;
        return count;
    }

    // The text between the path's last separator and its last ".", as the library names files.
    juce::String stemOf (const juce::File& file)
    {
        return file.getFileNameWithoutExtension();
    }

    bool isLicenceFileName (const juce::String& fileName)
    {
        const auto lower = fileName.toLowerCase();
        return lower.contains ("licen") || lower.startsWith ("readme") || lower.startsWith ("cc") || lower.endsWith (".txt");
    }

    juce::String firstAddressIn (const juce::String& text)
    {
        const auto start = text.indexOfIgnoreCase ("http");
        if (start < 0)
            return {};
        auto end = start;
        while (end < text.length())
        {
            const auto c = text[end];
            if (juce::CharacterFunctions::isWhitespace (c) || c == '"' || c == ')' || c == '<')
                break;
            ++end;
        }
        return text.substring (start, end).trim();
    }

    // The texts of the licence and read-me files directly in the folder, each after a line break.
    juce::String licenceTextIn (const juce::File& folder)
    {
        juce::String text;
        for (const auto& file : ContentFiles::findFiles (folder, "*", false))
        {
            juce::String licenceText;
            if (isLicenceFileName (file.getFileName()) && ContentFiles::readTextFile (file, maxLicenceFileBytes, licenceText))
                text << "\n" << licenceText;
        }
        return text;
    }

    template <typename FolderText>
    InstrumentLibrary::PackLicence licenceFrom (const juce::File& sfzFile, const juce::File& root, FolderText&& folderText)
    {
        juce::String text;
        ContentFiles::readTextFile (sfzFile, maxSfzFileBytes, text);

        auto folder = sfzFile.getParentDirectory();
        for (int level = 0; level <= licenceFoldersAbove && folder.isAChildOf (root); ++level, folder = folder.getParentDirectory())
        {
            if (! Platform::isPlainFolder (folder) || folder.getFileName().toLowerCase() == "audio")
                break;
            text << folderText (folder);
        }

        return { ! text.toLowerCase().contains ("by-nc"), firstAddressIn (text) };
    }

    // The file's path below the root it was found under. By the text of the paths: the library asks this
    // of every file at every start.
    juce::String pathBelow (const juce::File& file, const juce::File& root)
    {
        const auto path = file.getFullPathName(), rootPath = root.getFullPathName() + "/";
        return path.startsWith (rootPath) ? path.substring (rootPath.length()) : file.getRelativePathFrom (root);
    }

    // The pack a file belongs to: the folder directly in its root, or the file itself when it lies
    // loose in the root.
    juce::String packOf (const juce::File& sfzFile, const juce::File& root)
    {
        return root.getFullPathName() + "/" + pathBelow (sfzFile, root).upToFirstOccurrenceOf ("/", false, false);
    }

    struct RankedFile
    {
        juce::File file, root;
        std::string path;
        int depth, score;
        // What an earlier scan planned for the file; null when it was not remembered.
        const juce::StringArray* plannedNames;
        // Found by a walk of this start, not taken from the memory of a pack that did not change.
        bool walkedNow;
    };

    juce::StringArray plannedNamesOf (const juce::File& sfzFile, const juce::File& root)
    {
        juce::StringArray names;
        for (const auto& preset : InstrumentCategories::presetsFor (InstrumentLibrary::keywordPath (sfzFile, root), stemOf (sfzFile),
                                                                    InstrumentLibrary::cleanInstrumentName (sfzFile)))
            names.add (preset.name);
        return names;
    }

    // Walks the pack and classifies its files, for the memory to keep.
    const std::vector<PackScanMemory::Instrument>& scanPack (const juce::File& pack, const juce::File& root, PackScanMemory& memory)
    {
        const auto began = juce::Time::currentTimeMillis();
        std::vector<PackScanMemory::Instrument> instruments;
        for (const auto& file : ContentFiles::findFiles (pack, "*.sfz", true))
            instruments.push_back ({ pathBelow (file, pack), InstrumentLibrary::scoreSfzFile (file.getFullPathName()),
                                     plannedNamesOf (file, root) });
        juce::StringArray folders;
        for (const auto& folder : ContentFiles::findFolders (pack, true))
            folders.add (pathBelow (folder, pack));
        return memory.learn (pack, folders, std::move (instruments), began);
    }

    // Candidates from every root, best file of an instrument first; with a memory, each pack whose files
    // are as they were is taken from it instead of being walked.
    std::vector<RankedFile> rankedFiles (const std::vector<juce::File>& roots, PackScanMemory* memory)
    {
        std::vector<RankedFile> ranked;
        std::unordered_set<std::string> seenPaths;
        const auto add = [&] (const juce::File& file, const juce::File& root, const PackScanMemory::Instrument* remembered, bool walkedNow)
        {
            const auto path = file.getFullPathName();
            if (! file.getFileName().containsIgnoreCase ("retuned") && seenPaths.insert (path.toLowerCase().toStdString()).second)
                ranked.push_back ({ file, root, path.toStdString(), separatorCount (path),
                                    remembered != nullptr ? remembered->score : InstrumentLibrary::scoreSfzFile (path),
                                    remembered != nullptr ? &remembered->plannedNames : nullptr, walkedNow });
        };

        // Each pack is a walk of its own, so that one pack of countless files or folders hides no other.
        for (const auto& root : roots)
        {
            for (const auto& file : ContentFiles::findFiles (root, "*.sfz", false))
                add (file, root, nullptr, true);
            // Hidden folders are no packs: a download unpacks into one and moves it into place once whole.
            // A pack's own files (its markers) are written beside it, where a writer killed mid-way leaves its
            // temporary file: the start that lists the packs clears them.
            for (const auto& pack : ContentFiles::findFolders (root, false))
            {
                if (pack.getFileName().startsWithChar ('.'))
                    continue;
                Platform::removeAbandonedTemporaryFiles (pack);
                if (memory == nullptr)
                {
                    for (const auto& file : ContentFiles::findFiles (pack, "*.sfz", true))
                        add (file, root, nullptr, true);
                    continue;
                }
                const auto* instruments = memory->recall (pack);
                // The memory holds only plain relative paths: the file is the pack's path and the relative one.
                const auto packPath = pack.getFullPathName() + "/";
                for (const auto& instrument : instruments != nullptr ? *instruments : scanPack (pack, root, *memory))
                    add (juce::File::createFileWithoutCheckingPath (packPath + instrument.relativePath), root, &instrument,
                         instruments == nullptr);
            }
        }

        std::stable_sort (ranked.begin(), ranked.end(), [] (const RankedFile& a, const RankedFile& b)
        {
            if (a.depth != b.depth)
                return a.depth < b.depth;
            if (a.score != b.score)
                return a.score > b.score;
            return a.path < b.path;
        });
        return ranked;
    }

    // When a download installed the pack: its install marker's time, which a restart keeps. A pack
    // put in place by hand, or a file lying loose in a root, counts as there before any download.
    juce::int64 arrivalOf (const juce::File& packFolder)
    {
        struct stat info {};
        const auto marker = packFolder.getChildFile (PackDownload::installedMarker).getFullPathName();
        if (::lstat (marker.toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
            return 0;
        return (juce::int64) info.st_mtim.tv_sec * 1000000000 + info.st_mtim.tv_nsec;
    }
}

std::vector<juce::File> InstrumentLibrary::defaultRoots()
{
    return { AmbrelProcessor::getInstrumentsFolder(), juce::File (AMBREL_BUILTIN_INSTRUMENTS_DIR) };
}

InstrumentLibrary::InstrumentLibrary (AmbrelProcessor& p, std::vector<juce::File> r)
    : processor (p), roots (std::move (r)), sampleCheck (p.formatManager)
{
}

int InstrumentLibrary::scoreSfzFile (const juce::String& path)
{
    const auto lower = path.toLowerCase();
    int score = 7;
    score -= lower.contains ("stereo") ? 0 : 4;
    score -= lower.contains ("sustain") ? 0 : 3;
    score += lower.contains ("poly") ? 2 : 0;
    score += lower.contains ("solo") ? 1 : 0;
    score += lower.contains ("notation") ? 2 : 0;
    score -= lower.contains ("performance") ? 2 : 0;
    if (lower.contains ("staccat") || lower.contains ("legato") || lower.contains ("/fx"))
        score -= 3;
    return score;
}

juce::String InstrumentLibrary::cleanInstrumentName (const juce::File& sfzFile)
{
    auto name = stemOf (sfzFile);
    if (name.containsChar ('-'))
        name = name.upToLastOccurrenceOf ("-", false, false);
    return name.trim().replaceCharacter ('_', ' ');
}

InstrumentLibrary::PackLicence InstrumentLibrary::scanPackLicence (const juce::File& sfzFile, const juce::File& root)
{
    return licenceFrom (sfzFile, root, licenceTextIn);
}

// A pack of many instruments shares its folders' licence files: each folder is read once per run.
InstrumentLibrary::PackLicence InstrumentLibrary::licenceOf (const Candidate& candidate)
{
    return licenceFrom (candidate.file, candidate.root, [this] (const juce::File& folder)
    {
        const auto key = folder.getFullPathName();
        const auto found = licenceTextOfFolder.find (key);
        if (found != licenceTextOfFolder.end())
            return found->second;
        return licenceTextOfFolder[key] = licenceTextIn (folder);
    });
}

juce::String InstrumentLibrary::keywordPath (const juce::File& sfzFile, const juce::File& root)
{
    return ("/" + pathBelow (sfzFile, root)).toLowerCase();
}

juce::Array<juce::File> InstrumentLibrary::collectRankedSfzFiles (const std::vector<juce::File>& roots)
{
    const auto ranked = rankedFiles (roots, nullptr);
    juce::Array<juce::File> files;
    files.ensureStorageAllocated ((int) ranked.size());
    for (const auto& entry : ranked)
        files.add (entry.file);
    return files;
}

void InstrumentLibrary::collectCandidates()
{
    std::map<juce::String, juce::int64> arrivalOfPack;
    for (const auto& entry : rankedFiles (roots, &packScans))
    {
        Candidate candidate;
        candidate.file = entry.file;
        candidate.root = entry.root;
        candidate.pack = packOf (entry.file, entry.root);
        candidate.loose = entry.file.getParentDirectory() == entry.root;
        candidate.packChanged = entry.walkedNow;
        candidate.packArea = candidate.loose ? entry.root : juce::File (candidate.pack);
        if (! candidate.loose)
        {
            const auto known = arrivalOfPack.find (candidate.pack);
            candidate.arrival = known != arrivalOfPack.end() ? known->second
                                                             : (arrivalOfPack[candidate.pack] = arrivalOf (candidate.packArea));
        }
        if (entry.plannedNames != nullptr)
        {
            for (const auto& name : *entry.plannedNames)
                candidate.presets.push_back ({ name, {} });
        }
        else
        {
            candidate.presets = InstrumentCategories::presetsFor (keywordPath (entry.file, entry.root), stemOf (entry.file),
                                                                  cleanInstrumentName (entry.file));
            candidate.mixesKnown = true;
        }
        candidates.push_back (std::move (candidate));
    }
}

void InstrumentLibrary::build()
{
    if (! start())
        return;
    while (writeNext (std::numeric_limits<int>::max()))
        ;
    finish();
}

bool InstrumentLibrary::start()
{
    candidates.clear();
    nextCandidate = 0;
    collectCandidates();
    if (candidates.empty())
        return false;
    planPresets();

    const auto presetsFolder = PresetManager::getPresetsFolder();
    if (! presetsFolder.getChildFile (markerFileName).existsAsFile())
    {
        moveOldLibraryPresets (presetsFolder);
        markOldPresetsMoved (presetsFolder);
    }
    return true;
}

bool InstrumentLibrary::writeNext (int fileCount)
{
    for (int taken = 0; taken < fileCount && nextCandidate < candidates.size(); ++taken)
        takeFile (candidates[nextCandidate++]);
    return nextCandidate < candidates.size();
}

void InstrumentLibrary::finish()
{
    passedOver.save();
    packScans.save();
    for (const auto& [pack, count] : passedOverOfPack)
        juce::Logger::writeToLog ("Instrument library: " + pack + " gives no more than " + juce::String (maxPresetsPerPack)
                                  + " presets; passed over " + juce::String (count) + " more of its SFZ files");
}

// The marker records that the old library's presets were moved aside, at once: a run that dies later
// must not leave the next one moving aside the presets it wrote as if they were old. Presets that could
// not be written are simply missing, and the next run, which looks at every candidate again, writes them.
void InstrumentLibrary::markOldPresetsMoved (const juce::File& presetsFolder)
{
    const auto marker = presetsFolder.getChildFile (markerFileName);
    presetsFolder.createDirectory();
    if (const auto written = Platform::writeWholeFile (marker, juce::String()); written.failed())
        juce::Logger::writeToLog ("Instrument library: could not write " + marker.getFullPathName() + ": "
                                  + written.getErrorMessage());
}

InstrumentLibrary::PackOutcome InstrumentLibrary::outcomeOf (const juce::File& packFolder) const
{
    const auto found = outcomeOfPack.find (packFolder.getFullPathName());
    return found != outcomeOfPack.end() ? found->second : PackOutcome {};
}

// What every file becomes, named before any is taken: which file keeps a name that several are given
// depends on all of them.
void InstrumentLibrary::planPresets()
{
    std::vector<InstrumentPresetNames::Contender> files;
    std::vector<std::vector<InstrumentCategories::PlannedPreset>> presetsOf;
    for (auto& candidate : candidates)
    {
        files.push_back ({ { candidate.file, candidate.packChanged }, candidate.arrival });
        presetsOf.push_back (std::move (candidate.presets));
    }
    owners = std::make_unique<LibraryPresetOwners> (PresetFolder (PresetManager::getPresetsFolder()), packScans.presetMakers());
    InstrumentPresetNames::assign (files, presetsOf, *owners);
    for (size_t i = 0; i < candidates.size(); ++i)
        candidates[i].presets = std::move (presetsOf[i]);
}

void InstrumentLibrary::takeFile (Candidate& candidate)
{
    if (passedOver.contains (candidate.file))
        return;

    // Presets a pack made in earlier runs count too, so a pack never grows past its share.
    auto& made = presetsOfPack[candidate.pack];
    auto& outcome = outcomeOfPack[candidate.pack];
    const PresetFolder presets (PresetManager::getPresetsFolder());
    for (size_t p = 0; p < candidate.presets.size(); ++p)
    {
        const auto& name = candidate.presets[p].name;
        const auto presetFile = presets.fileFor (name);
        if (! presetFile)
            continue;
        // The naming gave the file no name whose preset plays another instrument: one that exists is its
        // own, and is written anew only when the file's samples took the place of those it played.
        const auto silent = presetFile->exists() && owners->madeAndSilent (name, { candidate.file, candidate.packChanged });
        if (presetFile->exists() && ! silent)
        {
            outcome.existingPresets.insert (name);
            packScans.recordMaker (name, candidate.file);
            ++made;
            continue;
        }
        if (made >= maxPresetsPerPack)
        {
            ++passedOverOfPack[candidate.pack];
            passedOver.remember (candidate.file);
            return;
        }
        if (! candidate.mixesKnown)
        {
            const auto classified = InstrumentCategories::presetsFor (keywordPath (candidate.file, candidate.root), stemOf (candidate.file),
                                                                      cleanInstrumentName (candidate.file));
            // A file classified otherwise than remembered (a memory of other rules) waits for the next
            // start, which scans its pack again.
            if (classified.size() != candidate.presets.size())
            {
                packScans.forget (candidate.packArea);
                return;
            }
            for (size_t i = 0; i < classified.size(); ++i)
                candidate.presets[i].mix = classified[i].mix;
            candidate.mixesKnown = true;
        }
        if (! writeInstrumentPreset (candidate, name, candidate.presets[p].mix,
                                     silent ? PresetManager::OldFile::kept : PresetManager::OldFile::replaced))
        {
            if (outcome.firstError.isEmpty())
                outcome.firstError = processor.sfzError;
            return;
        }
        ++made;
        outcome.presetsWritten.insert (name);
        packScans.recordMaker (name, candidate.file);
    }
}

void InstrumentLibrary::moveOldLibraryPresets (const juce::File& presetsFolder)
{
    // Only presets the library itself wrote (marked protected) make way; a preset the user named
    // "Strings - Mine" stays where it is.
    for (const auto& file : presetsFolder.findChildFiles (juce::File::findFiles, false, "*.xml"))
    {
        const auto name = PresetFolder::nameOf (file);
        const auto hasOldPrefix = std::any_of (std::begin (oldLibraryPrefixes), std::end (oldLibraryPrefixes),
                                               [&] (const char* prefix) { return name.startsWith (prefix); });
        if (hasOldPrefix && Platform::isRegularFile (file) && processor.presetManager.isPresetProtected (name))
            ReplacedPresets::moveAside (file);
    }
}

bool InstrumentLibrary::writeInstrumentPreset (const Candidate& candidate, const juce::String& name,
                                               const InstrumentCategories::Mix& mix, PresetManager::OldFile oldFile)
{
    std::vector<SampleZone> parsed;
    if (! SfzImport::parse (candidate.file, parsed, processor.sfzError, processor.sfzSamples, sampleCheck) || parsed.empty())
    {
        juce::Logger::writeToLog ("Instrument library: no preset from " + candidate.file.getFullPathName() + ": "
                                  + processor.sfzError);
        passedOver.remember (candidate.file, processor.sfzSamples.placesToWatch);
        return false;
    }

    // A preset that could not be written (a full disk) is not remembered as passed over: the next run
    // writes it.
    const auto saved = writeSamplerPreset (name, parsed, mix, licenceOf (candidate), oldFile);
    if (saved.failed())
        juce::Logger::writeToLog ("Instrument library: could not write the preset " + name + ": " + saved.getErrorMessage());
    return saved.wasOk();
}

juce::Result InstrumentLibrary::writeSamplerPreset (const juce::String& name, const std::vector<SampleZone>& zones,
                                                   const InstrumentCategories::Mix& mix, const PackLicence& licence,
                                                   PresetManager::OldFile oldFile)
{
    if (presetApart == nullptr)
        presetApart = std::make_unique<DetachedPreset> (processor);
    auto& parameters = presetApart->startFromLiveParameters();
    for (const auto& [id, value] : presetValues (mix))
        ContentFiles::setPlainParameter (parameters, id, value);
    return presetApart->writeProtected (name, zones, licence.distributable, licence.sourceUrl, oldFile);
}

std::vector<std::pair<const char*, float>> InstrumentLibrary::presetValues (const InstrumentCategories::Mix& mix)
{
    return {
        { "MODE", 1.0f }, { "GAIN", mix.gain }, { "ATTACK", 0.002f }, { "DECAY", 0.0f }, { "SUSTAIN", 1.0f },
        { "RELEASE", mix.release }, { "FILTER_CUTOFF", 20000.0f }, { "FILTER_RESONANCE", 0.0f }, { "DRIVE", 0.0f },
        { "FILTER_ENV_AMT", 0.0f }, { "VELOCITY_TO_FILTER", 0.0f }, { "MONO_MODE", 0.0f }, { "GATE_ON", 0.0f },
        { "PIANO_RESONANCE", 0.0f }, { "EQ_LOW", mix.eqLow }, { "EQ_HIGH", mix.eqHigh }, { "COMP_AMOUNT", mix.compAmount },
        { "REVERB_MIX", mix.reverbMix }, { "REVERB_SIZE", mix.reverbSize }, { "STEREO_WIDTH", mix.stereoWidth },
        { "CHORUS_MIX", mix.chorusMix }, { "CHORUS_DEPTH", mix.chorusMix > 0.0f ? 0.4f : 0.0f }, { "CHORUS_RATE", 0.6f },
        { "DELAY_MIX", 0.0f },
    };
}

void AmbrelProcessor::buildInstrumentLibrary()
{
    // Another instance, in this process or another, may be writing the same presets at this moment.
    const PresetFolderLock lock (PresetManager::getPresetsFolder(), presetManager.getStartupLockDeadline());
    if (lock.allowsJob())
        InstrumentLibrary (*this, InstrumentLibrary::defaultRoots()).build();
}
