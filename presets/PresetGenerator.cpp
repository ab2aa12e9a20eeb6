/*
 * Builds each preset of a generator run on the live parameter tree and queues a snapshot of it,
 * then writes the queue through the library in the order the presets were made. step drives both
 * halves: makePreset picks a synth preset, the own kit of an all-types run, or a kit of a drum run
 * by index, and keep stores the index, name, state snapshot and, when the library measures
 * loudness elsewhere, a future for the gain. saveFinishedPresets drains the front of the queue
 * once each gain is in, writing GAIN into the snapshot first. The counters made and saved, the
 * per-group name counters and the random source persist across calls, so presets are made in index
 * order and saved in that same order. Failures are counted rather than thrown, and the describe
 * methods turn the counts into the run's texts.
 */
#include "presets/PresetGenerator.h"
#include "engine/common/ParameterLayout.h"
#include "engine/common/PlainParameters.h"
#include "presets/GeneratorRecipes.h"
#include "presets/GeneratorShaping.h"
#include "presets/PresetManager.h"
#include "presets/PresetNames.h"

namespace
{
    // Twenty entries with some types repeated, so those come up twice as often; typeOf takes entry
    // index % 20, so index 23 gives the fourth, Pluck.
    const juce::StringArray typeCycle { "Lead", "Pad", "Bass", "Pluck", "Keys", "Guitar", "Organ", "Strings", "Stab", "Piano",
                                        "Bass", "Bell", "Arp", "Guitar", "Brass", "Organ", "Piano", "Atmos", "Texture", "Strings" };

    // Fifty words taken as index % 50, so presets 0 and 50 share Aurora and differ by group and
    // counter.
    const juce::StringArray nameWords {
        "Aurora", "Neon",   "Vapor",  "Crystal", "Ember",   "Nova",   "Drift",   "Pulse",  "Halo",   "Cobalt",
        "Mirage", "Lunar",  "Velvet", "Onyx",    "Prism",   "Echo",   "Solar",   "Frost",  "Dusk",   "Zenith",
        "Cosmo",  "Helix",  "Quartz", "Saffron", "Indigo",  "Cipher", "Tide",    "Glacier", "Comet", "Mecha",
        "Retro",  "Hyper",  "Astral", "Crimson", "Polar",   "Liquid", "Static",  "Phase",  "Vivid",  "Noir",
        "Plasma", "Sable",  "Aero",   "Fable",   "Riven",   "Halcyon", "Cyan",   "Magma",  "Spectre", "Vega",
    };

    constexpr const char* drumGroup = "Drums - ";
    constexpr const char* allTypes = "All";
    // The kit an all-types run adds is kit 1 with no variation, saved as "Drums - Rock Kit";
    // isOwnKitName matches it and its counter forms.
    constexpr const char* factoryKitName = "Rock Kit";
    constexpr float drumKitGain = 0.5f;
    // Lower bound of each kit's random variation in a run of several kits.
    constexpr float minimumVariation = 0.05f;

    // "1,000": counts up to the generator's limit read at a glance.
    juce::String withThousands (int number)
    {
        auto digits = juce::String (std::abs (number));
        // A comma goes in every three digits from the right: 1234567 gives at = 4 then 1, so
        // "1234,567" then "1,234,567"; 999 gives at = 0 and no comma.
        for (auto at = digits.length() - 3; at > 0; at -= 3)
            digits = digits.substring (0, at) + "," + digits.substring (at);
        return number < 0 ? "-" + digits : digits;
    }
}

juce::String PresetGenerator::countOf (int number, const juce::String& thing)
{
    // Only exactly one drops the "s": "0 kits", "1 kit", "1,000 presets".
    return withThousands (number) + " " + thing + (number == 1 ? "" : "s");
}

// vibe must be initialised before factors, which is built from it; the header's member order
// guarantees that.
PresetGenerator::PresetGenerator (PresetManager& library, juce::AudioProcessorValueTreeState& tree, const GeneratorOptions& runOptions,
                                  ReplaceablePresets replaced)
    : presets (library),
      parameters (tree),
      options (runOptions),
      vibe (VibeModifiers::fromWords (runOptions.vibeWords)),
      factors (SliderFactors::from (runOptions, vibe)),
      random ((juce::int64) runOptions.seed),
      replaceable (std::move (replaced))
{
}

PresetGenerator::~PresetGenerator()
{
    if (! waiting.empty())
        presets.currentPresetName.markUnsaved();
}

bool PresetGenerator::makesOwnKit (const GeneratorOptions& options)
{
    return options.type == allTypes;
}

bool PresetGenerator::isOwnKitName (const juce::String& presetName)
{
    const auto kit = juce::String (drumGroup) + factoryKitName;
    if (presetName == kit)
        return true;
    // For "Drums - Rock Kit (3)" the counter is "3", and the name matches only if
    // PresetNames::numbered rebuilds it exactly from the kit name and 3.
    const auto counter = presetName.fromLastOccurrenceOf (" (", false, false).upToFirstOccurrenceOf (")", false, false);
    return counter.containsOnly ("0123456789") && PresetNames::numbered (kit, counter.getIntValue()) == presetName;
}

void PresetGenerator::noteNotMovedAside (const juce::String& reason)
{
    if (moveFailure.isEmpty())
        moveFailure = reason;
    ++notMovedAside;
}

int PresetGenerator::askedCount() const
{
    return isDrumRun (options) ? drumKitCount (options) : synthPresetCount (options);
}

bool PresetGenerator::isOwnKitIndex (int index) const
{
    // Only an all-types run has indexes at or past the synth count, and that one slot is its kit.
    return ! isDrumRun (options) && index >= synthPresetCount (options);
}

juce::String PresetGenerator::askedPart (int count) const
{
    const auto asked = askedCount();
    // The clamp keeps "1,000 of 1,000 presets" once the kit is saved too (saved 1,001).
    return withThousands (juce::jmin (count, asked)) + " of " + countOf (asked, isDrumRun (options) ? "kit" : "preset");
}

juce::String PresetGenerator::describeTotal() const
{
    const auto asked = countOf (askedCount(), isDrumRun (options) ? "kit" : "preset")
                       + (options.countCapped || options.count > askedCount() ? " (the most one run makes)" : "");
    return asked + (makesOwnKit (options) ? " and a kit" : "");
}

juce::String PresetGenerator::describeProgress() const
{
    auto text = askedPart (saved);
    // saved passes askedCount only once the kit is saved: 1,000 saved reads ", then the kit",
    // 1,001 reads " and the kit".
    if (makesOwnKit (options))
        text << (saved > askedCount() ? " and the kit" : ", then the kit");
    return text;
}

juce::String PresetGenerator::describeProblems() const
{
    juce::StringArray problems;
    // notWritten includes a failed kit, so it is subtracted before counting the asked presets; a
    // kit failing alone takes the second branch.
    if (const auto askedNotWritten = notWritten - (kitNotWritten ? 1 : 0); askedNotWritten > 0)
        problems.add (askedPart (askedNotWritten) + (kitNotWritten ? " and the kit" : "") + " could not be written: " + writeFailure);
    else if (kitNotWritten)
        problems.add ("The kit could not be written: " + writeFailure);
    if (notMovedAside > 0)
        problems.add (juce::String (notMovedAside) + " of the presets this run replaces could not be moved aside: " + moveFailure);
    return problems.joinIntoString ("\n");
}

void PresetGenerator::run()
{
    while (step())
        ;
}

int PresetGenerator::getTotalPresets() const
{
    if (isDrumRun (options))
        return drumKitCount (options);
    return synthPresetCount (options) + (makesOwnKit (options) ? 1 : 0);
}

std::optional<juce::File> PresetGenerator::nextLeftover()
{
    // Taken from replaceable once, on the first call, after every write of the run; later calls
    // hand out the next file by leftoversGiven.
    if (! leftovers)
        leftovers = replaceable.takeLeftovers();
    if (leftoversGiven >= leftovers->size())
        return std::nullopt;
    return (*leftovers)[leftoversGiven++];
}

bool PresetGenerator::step (Deadline endBy)
{
    const auto total = getTotalPresets();
    // At most 64 snapshots wait at once; with the queue full, or nothing left to make, saving
    // waits for the oldest gain instead of returning at once.
    const auto mayMake = made < total && (int) waiting.size() < maxWaitingPresets;
    // made moves past this index, so made - 1 names the newest preset, the one still on the live
    // tree.
    if (mayMake)
        makePreset (made++);
    saveFinishedPresets (! mayMake, endBy);
    return saved < total;
}

void PresetGenerator::makePreset (int index)
{
    if (isDrumRun (options))
        makeDrumKitOfRun (index + 1);
    else if (index < synthPresetCount (options))
        makeSynthPreset (index);
    else
        makeDrumKit (index, 1, 0.0f, factoryKitName);
}

juce::String PresetGenerator::typeOf (int index) const
{
    if (options.type.isNotEmpty() && options.type != allTypes)
        return options.type;
    return typeCycle[index % typeCycle.size()];
}

void PresetGenerator::makeSynthPreset (int index)
{
    const auto type = typeOf (index);
    GeneratorPatch patch (parameters, random);
    GeneratorRecipes::applyBasePatch (patch, presets.onSetHarmonics);
    GeneratorRecipes::applyRecipe (type, patch);

    GeneratorShaping shaping (patch, type, options.detune, factors, vibe);
    shaping.shape();
    const auto name = nextNumberedName (type, index);
    if (presets.onStartMeasuringGain)
    {
        shaping.prepareForMeasuring();
        keep (index, name, presets.onStartMeasuringGain());
        return;
    }
    shaping.setGain (presets.onMeasureGain);
    keep (index, name);
}

void PresetGenerator::keep (int index, const juce::String& name, std::shared_future<float> measuredGain)
{
    // The snapshot is taken now, before the next preset is built on the same tree; a null one
    // later fails as an unreadable state.
    waiting.push_back ({ index, name, presets.madePresetXml(), std::move (measuredGain) });
}

void PresetGenerator::saveFinishedPresets (bool waitForOldest, Deadline endBy)
{
    // Only a step that may not make blocks here, up to endBy when one is given.
    if (waitForOldest && ! waiting.empty() && waiting.front().measuredGain.valid())
    {
        if (endBy)
            waiting.front().measuredGain.wait_until (*endBy);
        else
            waiting.front().measuredGain.wait();
    }

    // In the order made: a name's free counter depends on the files written before it.
    while (! waiting.empty())
    {
        auto& next = waiting.front();
        if (next.measuredGain.valid())
        {
            // A zero wait polls: an unfinished front stops the drain, since later names depend on
            // the files written before them.
            if (next.measuredGain.wait_for (std::chrono::seconds (0)) != std::future_status::ready)
                return;
            setMeasuredGain (next);
        }
        const auto written = next.file != nullptr ? presets.writeMadePreset (next.name, *next.file, replaceable)
                                                  : juce::Result::fail ("the state could not be read");
        if (written.failed())
        {
            if (writeFailure.isEmpty())
                writeFailure = written.getErrorMessage();
            ++notWritten;
            kitNotWritten = kitNotWritten || isOwnKitIndex (next.index);
            // The live patch is this one: no preset holds it, whatever name the bar shows.
            if (next.index == made - 1)
                presets.currentPresetName.markUnsaved();
        }
        waiting.pop_front();
        // Failed writes count as saved too, so the run ends once every preset has been tried.
        ++saved;
        // Checked after a write, so a call whose front is ready always saves at least one.
        if (endBy && std::chrono::steady_clock::now() >= *endBy)
            return;
    }
}

void PresetGenerator::setMeasuredGain (WaitingPreset& preset)
{
    const auto gain = GeneratorShaping::gainFromMeasurement (preset.measuredGain.get());
    // Once the gain is in, the preset holds no future; the round trip through 0..1 writes the
    // value the parameter would actually hold for that gain.
    preset.measuredGain = {};

    // The file takes the value the parameter would hold after that gain, written as the state writes it.
    if (auto* parameter = parameters.getParameter ("GAIN"); parameter != nullptr && preset.file != nullptr)
        if (auto* value = preset.file->getChildByAttribute ("id", "GAIN"))
            value->setAttribute ("value", juce::var (parameter->convertFrom0to1 (parameter->convertTo0to1 (gain))).toString());

    // The newest preset is still the live patch: it ends on its gain, as a run that measured in place does.
    if (preset.index == made - 1)
        PlainParameters::set (parameters, "GAIN", gain);
}

juce::String PresetGenerator::nextNumberedName (const juce::String& type, int index)
{
    // Stab and Arp share Pluck's group and counter: a Stab after two Plucks is "Pluck - <word>
    // 03".
    const auto group = (type == "Stab" || type == "Arp") ? juce::String ("Pluck") : type;
    const auto number = ++groupCounters[group];
    // Counters pad to two digits: 7 gives "07", 123 stays "123".
    return group + " - " + nameWords[index % nameWords.size()] + " " + juce::String (number).paddedLeft ('0', 2);
}

void PresetGenerator::makeDrumKitOfRun (int kit)
{
    const auto& genres = drumKitGenreNames();
    // An unknown genre (indexOf gives -1, case ignored) falls back to the first; DRUMKIT stores
    // its position plus one.
    const auto genre = juce::jmax (0, genres.indexOf (options.genre, true));
    const auto count = drumKitCount (options);
    // A one-kit run makes the plain kit; each kit of a larger run draws its own variation between
    // 0.05 and 1.
    const auto variation = count > 1 ? random.randomFloat (minimumVariation, 1.0f) : 0.0f;
    makeDrumKit (kit - 1, genre + 1, variation, genres[genre] + " Kit " + juce::String (kit));
}

void PresetGenerator::makeDrumKit (int index, int kit, float variation, const juce::String& kitName)
{
    GeneratorPatch patch (parameters, random);
    GeneratorRecipes::applyBasePatch (patch, presets.onSetHarmonics);
    patch.set ("DRUMKIT", (float) kit);
    patch.set ("DRUMKIT_VAR", variation);
    // Kits take a fixed gain and are kept with no future, so they never hold up the drain.
    patch.set ("GAIN", drumKitGain);
    keep (index, drumGroup + kitName);
}
