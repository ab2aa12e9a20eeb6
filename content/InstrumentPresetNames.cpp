#include "content/InstrumentPresetNames.h"

#include "presets/ControlCharacters.h"
#include "presets/PresetNames.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace InstrumentPresetNames
{
    namespace
    {
        using Planned = std::vector<std::vector<InstrumentCategories::PlannedPreset>>;

        juce::String cleaned (const juce::String& name, int reservedBytes = 0)
        {
            return PresetNames::fromFile (ControlCharacters::removeAll (name), reservedBytes);
        }

        bool isDate (const juce::String& word)
        {
            return (word.length() >= 6 && word.containsOnly ("0123456789"))
                || (word.length() == 10 && word.containsOnly ("0123456789-") && word[4] == '-' && word[7] == '-');
        }

        // The first of the file's own names that is free for it: "Basses - Picked Bass YR", then with the
        // date, then with a counter. A file that becomes several presets keeps each one's own part:
        // "Pianos - Grand V3 (Grand Concert)".
        template <typename IsFree>
        juce::String ownName (const juce::File& file, const juce::String& planned, bool severalPresets, IsFree&& isFree)
        {
            const auto prefix = planned.upToFirstOccurrenceOf (" - ", true, false);
            const auto variant = severalPresets ? " (" + planned.fromFirstOccurrenceOf (" - ", false, false) + ")" : juce::String();
            const auto stem = file.getFileNameWithoutExtension();

            juce::String name;
            for (const auto withDate : { false, true })
            {
                name = cleaned (prefix + readableFileName (stem, withDate) + variant, PresetNames::bytesForSuffix);
                if (isFree (name))
                    return name;
            }
            for (int counter = 2;; ++counter)
                if (const auto numbered = name + " (" + juce::String (counter) + ")"; isFree (numbered))
                    return numbered;
        }
    }

    void assign (const std::vector<Contender>& files, Planned& presetsOf, LibraryPresetOwners& owners)
    {
        std::unordered_map<juce::String, std::vector<size_t>> contendersOf;
        for (size_t i = 0; i < presetsOf.size(); ++i)
            for (auto& preset : presetsOf[i])
            {
                preset.name = owners.heldName (cleaned (preset.name), files[i].instrument);
                contendersOf[preset.name].push_back (i);
            }

        // Names given in this run.
        std::unordered_set<juce::String> given;
        std::vector<std::vector<bool>> named (presetsOf.size());
        for (size_t i = 0; i < presetsOf.size(); ++i)
            named[i].resize (presetsOf[i].size());

        // An existing preset stays with the file it plays, and with no other: one that plays none of the
        // files that plan its name may still be the own name of a file it plays.
        for (const auto& nameAndContenders : contendersOf)
        {
            const auto& name = nameAndContenders.first;
            const auto& contenders = nameAndContenders.second;
            if (! owners.exists (name))
                continue;
            const auto owner = std::find_if (contenders.begin(), contenders.end(),
                                             [&] (size_t i) { return owners.plays (name, files[i].instrument); });
            if (owner == contenders.end())
                continue;
            given.insert (name);
            for (size_t p = 0; p < presetsOf[*owner].size(); ++p)
                if (presetsOf[*owner][p].name == name)
                    named[*owner][p] = true;
        }

        std::vector<size_t> order (files.size());
        std::iota (order.begin(), order.end(), size_t { 0 });
        std::stable_sort (order.begin(), order.end(), [&] (size_t a, size_t b) { return files[a].arrival < files[b].arrival; });

        for (const auto i : order)
            for (size_t p = 0; p < presetsOf[i].size(); ++p)
            {
                auto& preset = presetsOf[i][p];
                if (named[i][p] || (! owners.exists (preset.name) && given.insert (preset.name).second))
                    continue;
                // Free for this file: not given, and either its preset plays the file or there is none and
                // no file plans the name.
                const auto isFree = [&] (const juce::String& name)
                {
                    if (given.count (name) > 0)
                        return false;
                    if (owners.exists (name) ? ! owners.plays (name, files[i].instrument) : contendersOf.count (name) > 0)
                        return false;
                    return given.insert (name).second;
                };
                preset.name = ownName (files[i].instrument.sfz, preset.name, presetsOf[i].size() > 1, isFree);
            }
    }

    juce::String readableFileName (const juce::String& stem, bool withDate)
    {
        juce::String spaced;
        juce::juce_wchar previous = 0;
        for (const auto c : stem.replaceCharacter ('_', ' '))
        {
            if (juce::CharacterFunctions::isLowerCase (previous) && juce::CharacterFunctions::isUpperCase (c))
                spaced << ' ';
            spaced << juce::String::charToString (c);
            previous = c;
        }

        auto words = juce::StringArray::fromTokens (spaced, " ", {});
        words.removeEmptyStrings();
        if (! withDate && words.size() > 1 && isDate (words[words.size() - 1]))
            words.remove (words.size() - 1);
        const auto readable = words.joinIntoString (" ").trimCharactersAtEnd (" -");
        return readable.isNotEmpty() ? readable : stem;
    }
}
