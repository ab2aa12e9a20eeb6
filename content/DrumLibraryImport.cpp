/*
 * Plans drum kits from a library of loose samples, and writes nothing itself. addSample puts each
 * classified sample into a group named after its folders, as a kick or under its drum family.
 * buildKits, called after every sample has been added, makes one kit per kick of each group. It
 * fills the pads table in order, scoring file names against the words the kit holds so far. Each
 * family's used flags are reset per group, so pickUnusedSample spreads samples across a group's
 * kits before pickBestSample lets them repeat. namedKit picks a preset name, reusing one whose
 * saved preset already holds the same kit.
 */
#include "content/DrumLibraryImport.h"

#include "content/DrumZone.h"
#include "content/LibraryPresetName.h"
#include "engine/processor/ZoneXml.h"
#include "presets/PresetFile.h"
#include "presets/PresetNames.h"

namespace
{
    // Family note whose samples each start a kit instead of filling a pad.
    constexpr int kickFamily = 36;
    // Marks a pad with no family to borrow from; no pad in pads uses note 0.
    constexpr int noFallback = 0;

    // fallbackFamily is tried only when reuse is set and the pad's own family has no samples at
    // all; a pad that does not reuse never borrows.
    struct Pad
    {
        int note;
        int fallbackFamily;
        bool reuse; // a sample an earlier kit of the group took may serve again
    };

    // In the order the pads are filled: later pads score against the words of earlier ones. A clap or
    // an odd percussion sound is rare, so it goes to one kit only.
    constexpr Pad pads[] = {
        { 38, noFallback, true }, { 42, 46, true },         { 46, 42, true },
        { 49, 51, true },         { 51, 49, true },         { 37, noFallback, true },
        { 47, noFallback, true }, { 39, noFallback, false }, { 60, noFallback, false },
    };

    // Folder names that name a drum rather than a kit.
    constexpr const char* drumFolderWords[] = {
        "kick", "bass drum", "snare", "hat", "cymbal", "crash", "ride", "china", "tom", "clap",
        "rim", "stick", "perc", "conga", "bongo", "cowbell", "tambour", "shaker", "world", "sidestick",
    };

    // Removed from file names before they are compared, longer words before the words inside them.
    constexpr const char* drumNameWords[] = {
        "kick", "bassdrum", "bass drum", "bdrum", "bd", "kik", "kck", "808", "snare", "snr", "sd", "clap",
        "rimshot", "rim shot", "rim", "sidestick", "side stick", "closedhat", "closed", "openhat", "open",
        "pedal", "hihat", "hi-hat", "hi hat", "hat", "hh", "chh", "ohh", "crash", "ride", "china", "bell",
        "cymbal", "cym", "floortom", "floor tom", "lowtom", "low tom", "midtom", "mid tom", "hightom",
        "high tom", "hitom", "hi tom", "tom", "bongo", "conga", "cowbell", "tambourine", "tamb", "shaker",
        "shake", "clave", "perc", "percussion", "block", "drum",
    };

    bool namesADrum (const juce::String& folderName)
    {
        // Substring match on the lower-cased name, so plural or compound names such as "Hi-Hats"
        // or "Perc Loops" count as drum folders too.
        const auto lower = folderName.toLowerCase();
        for (const auto* word : drumFolderWords)
            if (lower.contains (word))
                return true;
        return false;
    }

    // Whether the preset holds exactly these samples on these pads.
    bool holdsKit (const juce::File& presetFile, const std::vector<SampleZone>& zones)
    {
        // A preset that cannot be read counts as not holding the kit.
        const auto root = PresetFile::read (presetFile);
        if (root == nullptr)
            return false;
        const auto held = ZoneXml::readZones (root->getChildByName (ZoneXml::tagName));
        // With two ranges, std::equal also requires equal length, and position matters: the same
        // samples in another order do not match.
        return std::equal (held.begin(), held.end(), zones.begin(), zones.end(), [] (const SampleZone& a, const SampleZone& b) {
            return a.filePath == b.filePath && a.rootNote == b.rootNote;
        });
    }
}

DrumLibraryImport::DrumLibraryImport (const juce::File& libraryFolder, PresetFolder presetFolder)
    : libraryName (libraryFolder.getFileName()), presets (std::move (presetFolder))
{
    // A folder that gives no file name still yields a usable group name.
    if (libraryName.isEmpty())
        libraryName = "Drums";
}

void DrumLibraryImport::addSample (const juce::File& sample, int note)
{
    if (note < 0)
        return;

    const auto kitName = drumKitNameFor (sample);
    // Groups keep the order in which their first sample arrived, which is the order their kits
    // come out in.
    auto group = std::find_if (groups.begin(), groups.end(), [&] (const Group& g) { return g.name == kitName; });
    if (group == groups.end())
        group = groups.insert (groups.end(), Group { kitName, {}, {} });

    // Samples are filed under their family note rather than their own note; each kick starts a kit
    // of its own instead of joining a family.
    const auto family = drumFamilyNote (note);
    if (family == kickFamily)
        group->kicks.add (sample);
    else
        group->families[family].samples.add (sample);
}

std::vector<DrumLibraryImport::Kit> DrumLibraryImport::buildKits (const std::atomic<bool>* stopRequested)
{
    std::vector<Kit> kits;
    for (auto& group : groups)
    {
        if (stopRequested != nullptr && stopRequested->load())
            return {};
        // The flags are sized from the samples added, and reset here so that only this group's
        // kits count as having used a sample.
        for (auto& [note, family] : group.families)
            family.used.assign ((size_t) family.samples.size(), false);

        // Kit numbers start again at 1 in each group.
        int number = 0;
        for (const auto& kick : group.kicks)
            kits.push_back (buildKit (group, kick, ++number));
    }
    return kits;
}

DrumLibraryImport::Kit DrumLibraryImport::buildKit (Group& group, const juce::File& kick, int number)
{
    // The kick's own words seed the tokens, so the first pad is scored against the kick alone.
    auto tokens = drumNameTokens (kick);
    std::vector<SampleZone> zones { makeDrumZone (kick.getFullPathName(), kickFamily) };
    for (const auto& pad : pads)
        addKitPiece (group, pad.note, pad.fallbackFamily, pad.reuse, tokens, zones);

    // Pads to at least two digits: 1 gives "Kit 01" and 12 gives "Kit 12".
    const auto kitName = "Kit " + juce::String (number).paddedLeft ('0', 2);
    return namedKit (PresetNames::fromFile (group.name, PresetNames::bytesForSuffix) + " - " + kitName, std::move (zones));
}

void DrumLibraryImport::addKitPiece (Group& group, int note, int fallbackFamily, bool reuse, juce::StringArray& tokens,
                                     std::vector<SampleZone>& zones)
{
    // operator[] creates an empty family for a pad the group has no samples for; its empty used
    // vector matches its zero samples.
    auto& family = group.families[note];
    const juce::File* sample = nullptr;
    // Tries the best unused sample of the pad's family first and marks it used. If reuse is
    // allowed, it then tries the best of all that family's samples. Last, only when that family is
    // empty, it tries the fallback family. If none of these finds a sample, the pad is left out of
    // the kit.
    if (const auto index = pickUnusedSample (family, tokens); index >= 0)
        sample = &family.samples.getReference (index);
    else if (const auto best = reuse ? pickBestSample (family, tokens) : -1; best >= 0)
        sample = &family.samples.getReference (best);
    else if (reuse && fallbackFamily != noFallback)
    {
        auto& fallback = group.families[fallbackFamily];
        if (const auto fallbackIndex = pickBestSample (fallback, tokens); fallbackIndex >= 0)
            sample = &fallback.samples.getReference (fallbackIndex);
    }

    if (sample == nullptr)
        return;
    zones.push_back (makeDrumZone (sample->getFullPathName(), note));
    // addArray keeps duplicates, so a word that both the kick and the snare carry counts twice
    // when later pads are scored.
    tokens.addArray (drumNameTokens (*sample));
}

int DrumLibraryImport::pickUnusedSample (Family& family, const juce::StringArray& tokens)
{
    // A best score starting at -1 lets a score of 0 still choose a sample; ties keep the earliest
    // sample in library order.
    int best = -1, bestScore = -1;
    for (int i = 0; i < family.samples.size(); ++i)
    {
        if (family.used[(size_t) i])
            continue;
        if (const auto s = score (family.samples.getReference (i), tokens); s > bestScore)
        {
            best = i;
            bestScore = s;
        }
    }
    // The chosen sample is marked used here, so later kits of the group try other samples first.
    if (best >= 0)
        family.used[(size_t) best] = true;
    return best;
}

int DrumLibraryImport::pickBestSample (const Family& family, const juce::StringArray& tokens)
{
    int best = -1, bestScore = -1;
    for (int i = 0; i < family.samples.size(); ++i)
        if (const auto s = score (family.samples.getReference (i), tokens); s > bestScore)
        {
            best = i;
            bestScore = s;
        }
    return best;
}

int DrumLibraryImport::score (const juce::File& candidate, const juce::StringArray& tokens)
{
    // Kit tokens rock and 02 score 2 against Snare_Rock_02 (tokens rock, 02) but 1 against
    // Snare_Jazz_02.
    const auto candidateTokens = drumNameTokens (candidate);
    int shared = 0;
    for (const auto& token : tokens)
        if (candidateTokens.contains (token))
            ++shared;
    return shared;
}

DrumLibraryImport::Kit DrumLibraryImport::namedKit (const juce::String& base, std::vector<SampleZone> zones)
{
    // Importing a library again, or after an import that was cut short, adds no copy of a kit it saved.
    const auto earlier = earlierSaveOf (base, zones);
    // Only a new name goes through LibraryPresetName::unused; an earlier save keeps its own name.
    const auto name = earlier.isNotEmpty() ? earlier : LibraryPresetName::unused (base, usedNames, presets);
    // Names that match earlier saves are recorded too, so a second identical kit in this run
    // cannot claim the same preset.
    usedNames.add (name);
    return { name, std::move (zones), earlier.isNotEmpty() };
}

juce::String DrumLibraryImport::earlierSaveOf (const juce::String& base, const std::vector<SampleZone>& zones) const
{
    // Walks the counter forms of base upward and stops at the first name with no file, or one the
    // folder refuses, so a gap ends the search.
    for (int counter = 1;; ++counter)
    {
        const auto name = PresetNames::numbered (base, counter);
        const auto file = presets.fileFor (name);
        if (! file || ! file->exists())
            return {};
        // A name already given in this run is passed over even if its preset would match.
        if (! usedNames.contains (name) && holdsKit (*file, zones))
            return name;
    }
}

juce::String DrumLibraryImport::drumKitNameFor (const juce::File& sample) const
{
    auto folder = sample.getParentDirectory();
    if (namesADrum (folder.getFileName()))
        folder = folder.getParentDirectory();

    auto name = folder.getFileName();
    // Cuts at the last dash, so "A-B-Set" gives "A-B"; a name such as "-Set" trims to nothing and
    // falls back to the library name.
    if (name.containsChar ('-'))
        name = name.upToLastOccurrenceOf ("-", false, false).trim();
    return name.isEmpty() ? libraryName : name;
}

juce::StringArray DrumLibraryImport::drumNameTokens (const juce::File& sample)
{
    auto text = sample.getFileNameWithoutExtension().toLowerCase();
    // replace works on substrings, so drum words need not stand apart: "Kick01" leaves "01".
    for (const auto* word : drumNameWords)
        text = text.replace (word, " ");

    juce::String spaced;
    // Every character that is not a letter or digit becomes a space, so "_", "-" and "." separate
    // tokens.
    for (auto c : text)
        spaced += juce::CharacterFunctions::isLetterOrDigit (c) ? c : (juce::juce_wchar) ' ';

    juce::StringArray tokens;
    tokens.addTokens (spaced, " ", "");
    tokens.removeEmptyStrings();
    return tokens;
}

