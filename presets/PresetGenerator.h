#pragma once

#include "presets/GeneratorOptions.h"
#include "presets/GeneratorRandom.h"
#include "presets/ReplaceablePresets.h"
#include "presets/SliderFactors.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <optional>

class PresetManager;

// Makes and saves the presets of one generator run on the live parameter tree: synth presets of the
// chosen type (or the cycle of twenty types) through the base patch, the type's recipe and the shaping
// rules, named from the run's name words and per-group counters, and drum-kit presets. The preset
// library around it writes them over the presets the run replaces, moves the rest of those aside once
// the run is written, and marks the saves as generated.
class PresetGenerator
{
public:
    static constexpr int maxSynthPresets = 1000;
    static constexpr int maxDrumKits = 99;

    PresetGenerator (PresetManager& library, juce::AudioProcessorValueTreeState& tree, const GeneratorOptions& options,
                     ReplaceablePresets replaceable = {});
    // A run dropped part way leaves the live tree at a patch that it made and never wrote.
    ~PresetGenerator();

    void run();

    // The same run in steps: one step makes the next preset (its loudness measured on a worker thread
    // when the library can, several at a time) unless enough are already waiting for theirs, in which
    // case it waits for the oldest (no later than the time given, when one is); then it saves the presets
    // whose gain is in, in the order they were made: all of them, or when a time is given at least one and
    // no more once it has passed, as measurements finishing together can leave dozens whose files each
    // wait for the disk. False once the run has saved its last preset.
    using Deadline = std::optional<std::chrono::steady_clock::time_point>;
    bool step (Deadline endBy = std::nullopt);
    int getTotalPresets() const;
    // The presets saved so far.
    int getPresetsMade() const noexcept { return saved; }
    // The presets whose file could not be written (a full disk): they count as made, but are missing.
    int getPresetsNotWritten() const noexcept { return notWritten; }
    // Whether every preset was written and everything the run replaces made way.
    bool hasWrittenAll() const noexcept { return notWritten == 0 && notMovedAside == 0; }

    // The presets the run replaces and wrote over none of, one at a time, for the library to move aside
    // at its end (a thousand moves at once would hold the message thread); none once all are given.
    std::optional<juce::File> nextLeftover();
    void noteNotMovedAside (const juce::String& reason);

    // What went wrong, in words the editor shows ("12 of 200 presets could not be written: the disk is
    // full"); empty when nothing did. The kit of a run of all types is named apart from the presets asked.
    juce::String describeProblems() const;
    // What the run makes, as its window says it: "1,000 presets and a kit", "5 kits", "99 kits (the most
    // one run makes)" when more were asked.
    juce::String describeTotal() const;
    // How far it got: "12 of 1,000 presets, then the kit", "1,000 of 1,000 presets and the kit".
    juce::String describeProgress() const;
    // A count of things as the run's texts say it: "1,000 presets", "1 kit".
    static juce::String countOf (int number, const juce::String& thing);

    // How many presets may wait for their loudness at once: enough to keep every worker busy.
    static constexpr int maxWaitingPresets = 64;

    // Whether the options ask for drum kits only.
    static bool isDrumRun (const GeneratorOptions& options) { return options.type.startsWith ("Drum"); }
    // Whether a run of these options makes the one kit of a run of all types, and whether a preset name is
    // that kit's (or a counter form of it).
    static bool makesOwnKit (const GeneratorOptions& options);
    static bool isOwnKitName (const juce::String& presetName);

    // How many synth presets, and how many kits of a drum run, the options ask for, within the limits.
    static int synthPresetCount (const GeneratorOptions& options) { return juce::jlimit (1, maxSynthPresets, options.count); }
    static int drumKitCount (const GeneratorOptions& options) { return juce::jlimit (1, maxDrumKits, options.count); }

private:
    // A preset made on the live tree whose file waits to be written: its gain may still be measured.
    struct WaitingPreset
    {
        int index;
        juce::String name;
        std::unique_ptr<juce::XmlElement> file;
        // Set while the loudness is measured elsewhere; the file holds the final GAIN otherwise.
        std::shared_future<float> measuredGain;
    };

    juce::String typeOf (int index) const;
    // The presets asked for (kits in a drum run), without the kit a run of all types adds.
    int askedCount() const;
    bool isOwnKitIndex (int index) const;
    // "12 of 1,000 presets" for the presets asked that fall among the first count of the run.
    juce::String askedPart (int count) const;
    void makePreset (int index);
    void makeSynthPreset (int index);
    void makeDrumKitOfRun (int kit);
    void makeDrumKit (int index, int kit, float variation, const juce::String& kitName);
    void keep (int index, const juce::String& name, std::shared_future<float> measuredGain = {});
    void saveFinishedPresets (bool waitForOldest, Deadline endBy);
    void setMeasuredGain (WaitingPreset& preset);
    juce::String nextNumberedName (const juce::String& type, int index);

    PresetManager& presets;
    juce::AudioProcessorValueTreeState& parameters;
    const GeneratorOptions options;
    const VibeModifiers vibe;
    const SliderFactors factors;
    GeneratorRandom random;
    std::map<juce::String, int> groupCounters;
    std::deque<WaitingPreset> waiting;
    ReplaceablePresets replaceable;
    std::optional<juce::Array<juce::File>> leftovers;
    int leftoversGiven = 0;
    int made = 0;
    int saved = 0;
    int notWritten = 0;
    bool kitNotWritten = false;
    int notMovedAside = 0;
    juce::String writeFailure, moveFailure;
};
