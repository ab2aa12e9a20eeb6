#include "content/InstrumentPresetNames.h"

#include "presets/ControlCharacters.h"
#include "presets/PresetNames.h"

#include <map>
#include <optional>
#include <set>

#include <sys/stat.h>

namespace InstrumentPresetNames
{
    namespace
    {
        using Planned = std::vector<std::vector<InstrumentCategories::PlannedPreset>>;

        juce::String cleaned (const juce::String& name, int reservedBytes = 0)
        {
            return PresetNames::fromFile (ControlCharacters::removeAll (name), reservedBytes);
        }

        juce::int64 nanoseconds (const timespec& time) { return (juce::int64) time.tv_sec * 1000000000 + time.tv_nsec; }

        // When the file came to be where it is: its change time, which unpacking cannot set to the
        // archive's dates as it does the modification time.
        juce::int64 arrivalOf (const juce::File& file)
        {
            struct stat info {};
            return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? nanoseconds (info.st_ctim) : 0;
        }

        std::optional<juce::int64> writtenAt (const PresetFolder& presets, const juce::String& name)
        {
            struct stat info {};
            const auto file = presets.fileFor (name);
            if (! file || ::stat (file->getFullPathName().toRawUTF8(), &info) != 0)
                return {};
            return nanoseconds (info.st_mtim);
        }

        // Which of the files that plan a name keeps it.
        size_t ownerOf (const juce::String& name, const std::vector<size_t>& contenders, const juce::Array<juce::File>& files,
                        const PresetFolder& presets)
        {
            if (contenders.size() > 1)
                if (const auto written = writtenAt (presets, name))
                    for (const auto index : contenders)
                        if (arrivalOf (files[(int) index]) <= *written)
                            return index;
            return contenders.front();
        }

        bool isDate (const juce::String& word)
        {
            return (word.length() >= 6 && word.containsOnly ("0123456789"))
                || (word.length() == 10 && word.containsOnly ("0123456789-") && word[4] == '-' && word[7] == '-');
        }

        // The first of the file's own names that no other preset of the run has: "Basses - Picked Bass YR",
        // then with the date, then with a counter. A file that becomes several presets keeps each one's
        // own part: "Pianos - Grand V3 (Grand Concert)".
        juce::String ownName (const juce::File& file, const juce::String& planned, bool severalPresets,
                              std::set<juce::String>& taken)
        {
            const auto prefix = planned.upToFirstOccurrenceOf (" - ", true, false);
            const auto variant = severalPresets ? " (" + planned.fromFirstOccurrenceOf (" - ", false, false) + ")" : juce::String();
            const auto stem = file.getFileNameWithoutExtension();

            juce::String name;
            for (const auto withDate : { false, true })
            {
                name = cleaned (prefix + readableFileName (stem, withDate) + variant, PresetNames::bytesForSuffix);
                if (taken.insert (name).second)
                    return name;
            }
            for (int counter = 2;; ++counter)
                if (const auto numbered = name + " (" + juce::String (counter) + ")"; taken.insert (numbered).second)
                    return numbered;
        }
    }

    void assign (const juce::Array<juce::File>& files, Planned& presetsOf, const PresetFolder& presets)
    {
        std::map<juce::String, std::vector<size_t>> contendersOf;
        for (size_t i = 0; i < presetsOf.size(); ++i)
            for (auto& preset : presetsOf[i])
            {
                preset.name = cleaned (preset.name);
                contendersOf[preset.name].push_back (i);
            }

        std::set<juce::String> taken;
        for (const auto& entry : contendersOf)
            taken.insert (entry.first);

        std::map<juce::String, size_t> owners;
        for (size_t i = 0; i < presetsOf.size(); ++i)
            for (auto& preset : presetsOf[i])
            {
                const auto& contenders = contendersOf[preset.name];
                if (contenders.size() == 1)
                    continue;
                auto owner = owners.find (preset.name);
                if (owner == owners.end())
                    owner = owners.emplace (preset.name, ownerOf (preset.name, contenders, files, presets)).first;
                if (owner->second != i)
                    preset.name = ownName (files[(int) i], preset.name, presetsOf[i].size() > 1, taken);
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
