#include "content/InstrumentLibrary.h"

#include "content/ContentFiles.h"
#include "engine/processor/AmbrelProcessor.h"
#include "platform/FileKind.h"
#include "presets/PresetFolder.h"
#include "presets/ReplacedPresets.h"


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

    struct SavedState
    {
        juce::ValueTree parameters;
        std::vector<SampleZone> zones;
        juce::String presetName;
    };
}

std::vector<juce::File> InstrumentLibrary::defaultRoots()
{
    return { AmbrelProcessor::getInstrumentsFolder(), juce::File (AMBREL_BUILTIN_INSTRUMENTS_DIR) };
}

InstrumentLibrary::InstrumentLibrary (AmbrelProcessor& p, std::vector<juce::File> r) : processor (p), roots (std::move (r)) {}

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
    juce::String text;
    ContentFiles::readTextFile (sfzFile, maxSfzFileBytes, text);

    auto folder = sfzFile.getParentDirectory();
    for (int level = 0; level <= licenceFoldersAbove && folder.isAChildOf (root); ++level, folder = folder.getParentDirectory())
    {
        if (! Platform::isPlainFolder (folder) || folder.getFileName().toLowerCase() == "audio")
            break;
        for (const auto& file : ContentFiles::findFiles (folder, "*", false))
        {
            juce::String licenceText;
            if (isLicenceFileName (file.getFileName()) && ContentFiles::readTextFile (file, maxLicenceFileBytes, licenceText))
                text << "\n" << licenceText;
        }
    }

    return { ! text.toLowerCase().contains ("by-nc"), firstAddressIn (text) };
}

juce::String InstrumentLibrary::keywordPath (const juce::File& sfzFile, const juce::File& root)
{
    return ("/" + sfzFile.getRelativePathFrom (root)).toLowerCase();
}

juce::File InstrumentLibrary::rootHolding (const juce::File& sfzFile) const
{
    for (const auto& root : roots)
        if (sfzFile.isAChildOf (root))
            return root;
    return sfzFile.getParentDirectory();
}

juce::Array<juce::File> InstrumentLibrary::collectRankedSfzFiles (const std::vector<juce::File>& roots)
{
    juce::Array<juce::File> candidates;
    juce::StringArray seenPaths;
    for (const auto& root : roots)
    {
        for (const auto& file : ContentFiles::findFiles (root, "*.sfz", true))
        {
            if (file.getFileName().containsIgnoreCase ("retuned") || seenPaths.contains (file.getFullPathName(), true))
                continue;
            seenPaths.add (file.getFullPathName());
            candidates.add (file);
        }
    }

    std::stable_sort (candidates.begin(), candidates.end(), [] (const juce::File& a, const juce::File& b)
    {
        const auto pathA = a.getFullPathName(), pathB = b.getFullPathName();
        const auto depthA = separatorCount (pathA), depthB = separatorCount (pathB);
        if (depthA != depthB)
            return depthA < depthB;
        const auto scoreA = scoreSfzFile (pathA), scoreB = scoreSfzFile (pathB);
        if (scoreA != scoreB)
            return scoreA > scoreB;
        return std::strcmp (pathA.toRawUTF8(), pathB.toRawUTF8()) < 0;
    });
    return candidates;
}

void InstrumentLibrary::build()
{
    const auto ranked = collectRankedSfzFiles (roots);
    if (ranked.isEmpty())
        return;

    const auto presetsFolder = PresetManager::getPresetsFolder();
    const auto marker = presetsFolder.getChildFile (markerFileName);
    if (! marker.existsAsFile())
        moveOldLibraryPresets (presetsFolder);

    SavedState saved;
    saved.parameters = processor.parameters.copyState();
    saved.presetName = processor.presetManager.currentPresetName.get();
    {
        const juce::ScopedLock lock (processor.zoneListLock);
        saved.zones = processor.zones;
    }

    for (const auto& file : ranked)
    {
        const auto root = rootHolding (file);
        for (const auto& planned : InstrumentCategories::presetsFor (keywordPath (file, root), stemOf (file),
                                                                     cleanInstrumentName (file)))
            writeInstrumentPreset (file, root, planned.name, planned.mix);
    }

    {
        const juce::ScopedLock lock (processor.zoneListLock);
        processor.zones = std::move (saved.zones);
    }
    processor.parameters.replaceState (saved.parameters);
    processor.presetManager.currentPresetName = saved.presetName;
    processor.rebuildSampler();
    if (! marker.existsAsFile())
        marker.create();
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

void InstrumentLibrary::writeInstrumentPreset (const juce::File& sfzFile, const juce::File& root, const juce::String& name,
                                               const InstrumentCategories::Mix& mix)
{
    const auto presetFile = PresetFolder (PresetManager::getPresetsFolder()).fileFor (name);
    if (! presetFile || presetFile->exists())
        return;

    std::vector<SampleZone> parsed;
    if (! processor.parseSfz (sfzFile, parsed) || parsed.empty())
        return;

    const auto licence = scanPackLicence (sfzFile, root);
    {
        const juce::ScopedLock lock (processor.zoneListLock);
        processor.zones = std::move (parsed);
    }

    const std::pair<const char*, float> values[] = {
        { "MODE", 1.0f }, { "GAIN", mix.gain }, { "ATTACK", 0.002f }, { "DECAY", 0.0f }, { "SUSTAIN", 1.0f },
        { "RELEASE", mix.release }, { "FILTER_CUTOFF", 20000.0f }, { "FILTER_RESONANCE", 0.0f }, { "DRIVE", 0.0f },
        { "FILTER_ENV_AMT", 0.0f }, { "VELOCITY_TO_FILTER", 0.0f }, { "MONO_MODE", 0.0f }, { "GATE_ON", 0.0f },
        { "PIANO_RESONANCE", 0.0f }, { "EQ_LOW", mix.eqLow }, { "EQ_HIGH", mix.eqHigh }, { "COMP_AMOUNT", mix.compAmount },
        { "REVERB_MIX", mix.reverbMix }, { "REVERB_SIZE", mix.reverbSize }, { "STEREO_WIDTH", mix.stereoWidth },
        { "CHORUS_MIX", mix.chorusMix }, { "CHORUS_DEPTH", mix.chorusMix > 0.0f ? 0.4f : 0.0f }, { "CHORUS_RATE", 0.6f },
        { "DELAY_MIX", 0.0f },
    };
    for (const auto& [id, value] : values)
        ContentFiles::setPlainParameter (processor.parameters, id, value);

    processor.presetManager.saveProtectedPreset (name, licence.distributable, licence.sourceUrl);
}

void AmbrelProcessor::buildInstrumentLibrary()
{
    InstrumentLibrary (*this, InstrumentLibrary::defaultRoots()).build();
}
