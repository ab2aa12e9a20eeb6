/*
 * Builds sampler zones from SFZ regions in file order. map skips regions isPlayable rejects,
 * resolves each sample, reports missing and unreadable files, and fills a zone through applyKeys,
 * applyLevels and applyLoop; firstSample takes the same playability and path steps without opening
 * audio, and widenOuterRanges runs separately on the finished zones.
 */
#include "content/SfzZoneMapper.h"

#include "content/SfzValues.h"

#include <cmath>
#include <limits>

namespace
{
    // A region whose opcodes at any level begin with one of these prefixes is never mapped.
    constexpr const char* unsupportedOpcodePrefixes[] = { "on_locc", "on_hicc", "sw_" };

    struct LoopModeName
    {
        const char* name;
        int loopMode;
    };

    // Compared with the lower-cased loop_mode text; an unknown non-empty name leaves the mode at
    // 0.
    constexpr LoopModeName loopModeNames[] = {
        { "loop_continuous", 1 }, { "loop_sustain", 2 }, { "no_loop", 0 }, { "one_shot", 0 },
    };

    constexpr double silentDecibels = -100.0;

    // The first of the names that the region holds, or nothing.
    const juce::String* findEither (const SfzRegion& region, const char* name, const char* alias)
    {
        const auto* value = region.find (name);
        return value != nullptr ? value : region.find (alias);
    }

    int keyOr (const juce::String* value, int fallback) { return value != nullptr ? parseSfzValue (*value) : fallback; }

    void readInteger (const SfzRegion& region, const char* name, int& field)
    {
        if (const auto* value = region.find (name))
            field = SfzValues::readInteger (*value);
    }

    int saturate (juce::int64 value)
    {
        return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                                   (juce::int64) std::numeric_limits<int>::max(), value);
    }
}

std::optional<juce::File> SfzZoneMapper::firstSample (const SfzInstrument& instrument, const SamplePathResolver& samples)
{
    for (const auto& region : instrument.regions)
    {
        bool releaseTrigger = false;
        if (! isPlayable (region, releaseTrigger))
            continue;
        if (auto file = samples.resolve (instrument.defaultPath, *region.find ("sample")))
            return file;
    }
    return std::nullopt;
}

SfzZoneMapper::Result SfzZoneMapper::map (const SfzInstrument& instrument, const SamplePathResolver& samples,
                                          SampleOpenCheck& audio)
{
    Result result;
    for (const auto& region : instrument.regions)
    {
        bool releaseTrigger = false;
        if (! isPlayable (region, releaseTrigger))
            continue;

        const auto& samplePath = *region.find ("sample");
        const auto file = samples.resolve (instrument.defaultPath, samplePath);
        if (! file)
        {
            ++result.samples.missingFiles;
            if (const auto folder = samples.deepestFolderOf (instrument.defaultPath, samplePath))
                result.samples.placesToWatch.insert (folder->getFullPathName());
            continue;
        }

        SampleZone zone;
        // A region with a bad lokey or hikey is dropped before its file is opened and is not
        // counted in the report.
        if (! applyKeys (region, zone))
            continue;
        if (! audio.opens (*file))
        {
            ++result.samples.unreadableFiles;
            result.samples.placesToWatch.insert (file->getFullPathName());
            continue;
        }
        zone.filePath = file->getFullPathName();
        zone.name = file->getFileNameWithoutExtension();
        zone.normalize = false;
        zone.release = releaseTrigger;
        applyLevels (region, zone);
        applyLoop (region, zone);
        result.zones.push_back (zone);
    }
    return result;
}

bool SfzZoneMapper::isPlayable (const SfzRegion& region, bool& releaseTrigger)
{
    for (const auto* prefix : unsupportedOpcodePrefixes)
        if (region.hasOpcodeStartingWith (prefix))
            return false;

    const auto* trigger = region.find ("trigger");
    // Without a trigger opcode a region counts as an attack; a value starting with "release" makes
    // a release zone, and any other value makes the region unplayable.
    const auto kind = trigger != nullptr ? trigger->toLowerCase() : juce::String ("attack");
    releaseTrigger = kind.startsWith ("release");
    return kind == "attack" || releaseTrigger;
}

bool SfzZoneMapper::applyKeys (const SfzRegion& region, SampleZone& zone)
{
    const auto key = keyOr (region.find ("key"), -1);
    const auto* loKey = region.find ("lokey");
    const auto* hiKey = region.find ("hikey");
    auto lo = keyOr (loKey, key);
    auto hi = keyOr (hiKey, key);
    // A lokey or hikey that is present but reads below 0, such as "-1", drops the region; a
    // missing one falls back to key.
    if ((loKey != nullptr && lo < 0) || (hiKey != nullptr && hi < 0))
        return false;

    auto root = keyOr (findEither (region, "pitch_keycenter", "pitchkeycenter"), key);
    lo = juce::jmax (lo, 0);
    if (hi < 0)
        hi = 127;
    if (root < 0)
        root = (int) (((juce::int64) lo + hi) / 2);

    zone.loKey = juce::jmin (lo, 127);
    zone.hiKey = juce::jlimit (zone.loKey, 127, hi);
    zone.rootNote = juce::jlimit (0, 127, root);
    return true;
}

void SfzZoneMapper::applyLevels (const SfzRegion& region, SampleZone& zone)
{
    const auto* loVel = region.find ("lovel");
    // A missing or zero lovel becomes 1; hivel, when present, is kept between loVel and 127.
    zone.loVel = juce::jlimit (1, 127, loVel != nullptr ? SfzValues::readInteger (*loVel) : 0);
    if (const auto* hiVel = region.find ("hivel"))
        zone.hiVel = juce::jlimit (zone.loVel, 127, SfzValues::readInteger (*hiVel));

    readInteger (region, "seq_length", zone.seqLen);
    readInteger (region, "seq_position", zone.seqPos);
    zone.seqLen = juce::jmax (1, zone.seqLen);
    // Values read as 0 or below are raised to 1, whether they came from the text or from the
    // zone's defaults.
    zone.seqPos = juce::jmax (1, zone.seqPos);

    if (const auto* volume = region.find ("volume"))
    {
        const auto decibels = SfzValues::readReal (*volume);
        // Decibels become linear gain as 10^(dB/20): 0 dB gives 1 and -6 dB about 0.5; the float
        // cap keeps very large volumes finite.
        const auto gain = decibels > silentDecibels ? std::pow (10.0, decibels * 0.05) : 0.0;
        zone.gain = (float) juce::jmin (gain, (double) std::numeric_limits<float>::max());
    }
    if (const auto* pan = region.find ("pan"))
        zone.pan = (float) juce::jlimit (-1.0, 1.0, SfzValues::readReal (*pan) / 100.0);
    if (const auto* offset = region.find ("offset"))
        zone.offset = juce::jmax (0, SfzValues::readInteger (*offset));

    const auto* transpose = region.find ("transpose");
    const auto* tune = findEither (region, "tune", "pitch");
    if (transpose != nullptr || tune != nullptr)
        zone.tune = saturate ((juce::int64) (transpose != nullptr ? SfzValues::readInteger (*transpose) : 0) * 100
                              + (tune != nullptr ? SfzValues::readInteger (*tune) : 0));

    readInteger (region, "xfin_lovel", zone.xfinLo);
    readInteger (region, "xfin_hivel", zone.xfinHi);
    readInteger (region, "xfout_lovel", zone.xfoutLo);
    readInteger (region, "xfout_hivel", zone.xfoutHi);
}

void SfzZoneMapper::applyLoop (const SfzRegion& region, SampleZone& zone)
{
    if (const auto* start = findEither (region, "loop_start", "loopstart"))
        zone.loopStart = SfzValues::readInteger (*start);
    if (const auto* end = findEither (region, "loop_end", "loopend"))
        zone.loopEnd = SfzValues::readInteger (*end);

    const auto* modeText = findEither (region, "loop_mode", "loopmode");
    const auto mode = modeText != nullptr ? modeText->toLowerCase() : juce::String();
    zone.loopMode = 0;
    if (mode.isEmpty())
        zone.loopMode = zone.loopStart < zone.loopEnd ? 1 : 0;
    for (const auto& named : loopModeNames)
        if (mode == named.name)
            zone.loopMode = named.loopMode;
    // Whatever mode was named, a loop whose start is not before its end is turned off.
    if (zone.loopStart >= zone.loopEnd)
        zone.loopMode = 0;
}

void SfzZoneMapper::widenOuterRanges (std::vector<SampleZone>& zones)
{
    int minLo = 127, maxHi = 0;
    for (const auto& zone : zones)
    {
        minLo = juce::jmin (minLo, zone.loKey);
        maxHi = juce::jmax (maxHi, zone.hiKey);
    }
    // Nothing widens for no zones (127 is not below 0) or when the lowest loKey is not below the
    // highest hiKey.
    if (minLo >= maxHi)
        return;

    int lowRoot = 127, highRoot = 0;
    for (const auto& zone : zones)
    {
        if (zone.loKey == minLo)
            lowRoot = juce::jmin (lowRoot, zone.rootNote);
        if (zone.hiKey == maxHi)
            highRoot = juce::jmax (highRoot, zone.rootNote);
    }

    // The bottom edge drops to 24 below the lowest root among the lowest zones, never rising or
    // going below 0: root 48 with loKey 40 gives 24.
    const auto newLo = juce::jmin (juce::jmax (lowRoot - 24, 0), minLo);
    // The top edge rises to 30 above the highest root, capped at 127: root 72 with hiKey 76 gives
    // 102.
    const auto newHi = juce::jmin (juce::jmax (highRoot + 30, maxHi), 127);
    for (auto& zone : zones)
    {
        if (zone.hiKey == maxHi)
            zone.hiKey = newHi;
        if (zone.loKey == minLo)
            zone.loKey = newLo;
    }
}
