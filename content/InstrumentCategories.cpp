/*
 * Decides, from keywords in an instrument's lower-cased path, which presets it becomes and which
 * mix each preset carries. presetsFor walks an ordered rule table, and the first rule whose words
 * match returns its presets. Each preset is named by the rule's prefix plus a fixed name, the file
 * stem or the cleaned instrument name. A matching rule with no prefix stops the walk with nothing,
 * and a path that no rule matches becomes a single "Sampled - " preset.
 */
#include "content/InstrumentCategories.h"

namespace InstrumentCategories
{
    namespace
    {
        //                                 reverb size  width  eqLow eqHigh comp  release gain  chorus
        constexpr Mix recorded           { 0.14f, 0.45f, 1.05f, 0.0f, 0.0f,  0.1f,  0.4f,  0.3f,  0.2f };
        // Each Mix lists its nine values in the order of the column heading above. The three grand
        // mixes all serve the one salamander rule, which makes three presets from a single file.
        constexpr Mix grandConcert       { 0.22f, 0.72f, 1.15f, 0.0f, 0.0f,  0.05f, 0.35f, 0.32f, 0.0f };
        constexpr Mix grandIntimate      { 0.1f,  0.42f, 0.95f, 0.0f, -1.5f, 0.05f, 0.35f, 0.32f, 0.0f };
        constexpr Mix grandPop           { 0.12f, 0.45f, 1.1f,  1.0f, 1.0f,  0.25f, 0.35f, 0.32f, 0.0f };
        constexpr Mix upright            { 0.14f, 0.5f,  1.0f,  1.5f, -1.5f, 0.1f,  0.45f, 0.32f, 0.0f };
        constexpr Mix honkyTonk          { 0.13f, 0.45f, 1.05f, 0.0f, 0.5f,  0.1f,  0.4f,  0.32f, 0.0f };
        constexpr Mix wurlitzer          { 0.12f, 0.4f,  1.1f,  0.0f, 0.5f,  0.18f, 0.4f,  0.34f, 0.25f };
        constexpr Mix cp80               { 0.12f, 0.45f, 1.1f,  0.0f, 0.0f,  0.15f, 0.4f,  0.32f, 0.18f };
        constexpr Mix pianet             { 0.12f, 0.4f,  1.05f, 0.0f, 0.5f,  0.15f, 0.4f,  0.34f, 0.2f };
        constexpr Mix rhodes             { 0.12f, 0.4f,  1.1f,  0.0f, 0.0f,  0.15f, 0.4f,  0.32f, 0.25f };
        constexpr Mix harpsichord        { 0.16f, 0.5f,  1.05f, 0.0f, 0.0f,  0.05f, 0.4f,  0.32f, 0.0f };
        constexpr Mix guitars            { 0.16f, 0.52f, 1.12f, 0.0f, 0.0f,  0.1f,  0.4f,  0.34f, 0.0f };
        // Differs from guitars only in its chorus. A chorus above 0 is also what makes
        // presetValues give the preset a chorus depth.
        constexpr Mix electricGuitar     { 0.16f, 0.52f, 1.12f, 0.0f, 0.0f,  0.1f,  0.4f,  0.34f, 0.15f };
        constexpr Mix woodwinds          { 0.26f, 0.72f, 1.1f,  0.0f, 0.0f,  0.05f, 0.3f,  0.34f, 0.0f };
        constexpr Mix brass              { 0.22f, 0.66f, 1.1f,  0.0f, 0.0f,  0.1f,  0.3f,  0.34f, 0.0f };
        constexpr Mix reed               { 0.16f, 0.52f, 1.06f, 0.0f, 0.0f,  0.1f,  0.3f,  0.34f, 0.0f };
        constexpr Mix strings            { 0.28f, 0.78f, 1.2f,  0.0f, 0.0f,  0.05f, 0.4f,  0.34f, 0.0f };
        constexpr Mix electricBass       { 0.1f,  0.4f,  1.0f,  2.0f, -1.0f, 0.1f,  0.35f, 0.34f, 0.0f };
        constexpr Mix choir              { 0.32f, 0.85f, 1.2f,  0.0f, 0.0f,  0.04f, 0.45f, 0.34f, 0.0f };
        constexpr Mix percussion         { 0.18f, 0.55f, 1.1f,  0.0f, 0.0f,  0.05f, 0.3f,  0.34f, 0.0f };
        constexpr Mix organ              { 0.22f, 0.7f,  1.1f,  0.0f, 0.0f,  0.05f, 0.3f,  0.34f, 0.0f };
        // Used only by the fallback in presetsFor, for paths that no rule matches.
        constexpr Mix sampled            { 0.16f, 0.55f, 1.05f, 0.0f, 0.0f,  0.08f, 0.4f,  0.3f,  0.0f };

        // Chooses which text follows the rule's prefix; a rule applies the same choice to each of
        // its presets.
        enum class NameFrom
        {
            fixed,     // the row's own name
            stem,      // the file name without extension
            cleanName  // the cleaned instrument name
        };

        struct Named
        {
            const char* name; // empty unless the name is fixed
            Mix mix;
        };

        // A rule matches when all three path conditions hold together. Its prefix then decides
        // whether the match yields presets at all.
        struct Rule
        {
            std::vector<const char*> anyOf; // at least one of these must be in the path
            const char* alsoNeeds;          // and this one too (or nullptr)
            const char* mustLack;           // and not this one (or nullptr)
            const char* prefix;             // nullptr: the file is passed over
            NameFrom nameFrom;
            std::vector<Named> presets;
        };

        // Tested in order on the lower-cased path; the first match decides.
        const std::vector<Rule>& rules()
        {
            // Order settles overlaps, since the first match wins. "/includes/" comes first, so
            // shared include files yield nothing. The first "jrhodes" row passes over every
            // jrhodes path lacking "stereo", so only stereo ones reach "Rhodes Mk I" further down.
            // "steelstring", and "steel" with "guitar", come before the bare "guitar" row, which
            // would otherwise name those files by stem. "horn" must lack "english", and "harp"
            // must lack "harpsichord", whose own row comes later.
            static const std::vector<Rule> table {
                { { "/includes/", "\\includes\\" }, nullptr, nullptr, nullptr, NameFrom::fixed, {} },
                { { "jrhodes" }, nullptr, "stereo", nullptr, NameFrom::fixed, {} },
                { { "/recorded/", "\\recorded\\" }, nullptr, nullptr, "Recorded - ", NameFrom::stem, { { "", recorded } } },
                { { "salamander" }, nullptr, nullptr, "Pianos - ", NameFrom::fixed,
                  { { "Grand Concert", grandConcert }, { "Grand Intimate", grandIntimate }, { "Grand Pop", grandPop } } },
                { { "upright" }, nullptr, nullptr, "Pianos - ", NameFrom::fixed, { { "Upright", upright } } },
                { { "pianofb", "honky" }, nullptr, nullptr, "Pianos - ", NameFrom::fixed, { { "Honky-Tonk", honkyTonk } } },
                { { "wurlitzer" }, nullptr, nullptr, "Pianos - ", NameFrom::fixed, { { "Wurlitzer EP", wurlitzer } } },
                { { "cp80" }, nullptr, nullptr, "Pianos - ", NameFrom::fixed, { { "CP80", cp80 } } },
                { { "pianet" }, nullptr, nullptr, "Pianos - ", NameFrom::fixed, { { "Pianet", pianet } } },
                { { "jrhodes" }, nullptr, nullptr, "Pianos - ", NameFrom::fixed, { { "Rhodes Mk I", rhodes } } },
                { { "rhodes", "epiano", "electricpiano", "mark i" }, nullptr, nullptr, "Pianos - ", NameFrom::fixed, { { "Rhodes", rhodes } } },
                { { "spanishclassical", "classicalguitar", "nylon" }, nullptr, nullptr, "Guitars - ", NameFrom::fixed, { { "Nylon", guitars } } },
                { { "steelstring" }, nullptr, nullptr, "Guitars - ", NameFrom::fixed, { { "Steel", guitars } } },
                { { "steel" }, "guitar", nullptr, "Guitars - ", NameFrom::fixed, { { "Steel", guitars } } },
                { { "eguitar", "archtop", "hollowbody", "blackandgreen", "emilyguitar", "shinyguitar" }, nullptr, nullptr,
                  "Guitars - ", NameFrom::fixed, { { "Electric", electricGuitar } } },
                { { "electric" }, "guitar", nullptr, "Guitars - ", NameFrom::fixed, { { "Electric", electricGuitar } } },
                { { "guitar" }, nullptr, nullptr, "Guitars - ", NameFrom::stem, { { "", guitars } } },
                { { "flute" }, nullptr, nullptr, "Woodwinds - ", NameFrom::fixed, { { "Flute", woodwinds } } },
                { { "piccolo" }, nullptr, nullptr, "Woodwinds - ", NameFrom::fixed, { { "Piccolo", woodwinds } } },
                { { "clarinet" }, nullptr, nullptr, "Woodwinds - ", NameFrom::fixed, { { "Clarinet", woodwinds } } },
                { { "oboe" }, nullptr, nullptr, "Woodwinds - ", NameFrom::fixed, { { "Oboe", woodwinds } } },
                { { "bassoon" }, nullptr, nullptr, "Woodwinds - ", NameFrom::fixed, { { "Bassoon", woodwinds } } },
                { { "recorder" }, nullptr, nullptr, "Woodwinds - ", NameFrom::fixed, { { "Recorder", woodwinds } } },
                { { "sax" }, nullptr, nullptr, "Woodwinds - ", NameFrom::fixed, { { "Saxophone", woodwinds } } },
                { { "trumpet" }, nullptr, nullptr, "Brass - ", NameFrom::fixed, { { "Trumpet", brass } } },
                { { "trombone" }, nullptr, nullptr, "Brass - ", NameFrom::fixed, { { "Trombone", brass } } },
                { { "frenchhorn" }, nullptr, nullptr, "Brass - ", NameFrom::fixed, { { "French Horn", brass } } },
                { { "horn" }, nullptr, "english", "Brass - ", NameFrom::fixed, { { "French Horn", brass } } },
                { { "tuba" }, nullptr, nullptr, "Brass - ", NameFrom::fixed, { { "Tuba", brass } } },
                { { "cornet" }, nullptr, nullptr, "Brass - ", NameFrom::fixed, { { "Cornet", brass } } },
                { { "flugel" }, nullptr, nullptr, "Brass - ", NameFrom::fixed, { { "Flugelhorn", brass } } },
                { { "harmonica" }, nullptr, nullptr, "Reed - ", NameFrom::fixed, { { "Harmonica", reed } } },
                { { "accordion" }, nullptr, nullptr, "Reed - ", NameFrom::fixed, { { "Accordion", reed } } },
                { { "melodica" }, nullptr, nullptr, "Reed - ", NameFrom::fixed, { { "Melodica", reed } } },
                { { "bandoneon" }, nullptr, nullptr, "Reed - ", NameFrom::fixed, { { "Bandoneon", reed } } },
                { { "harmonium", "reed" }, nullptr, nullptr, "Reed - ", NameFrom::fixed, { { "Harmonium", reed } } },
                { { "violin", "viola", "cello", "contrabass", "double bass", "basses", "/strings", "pizzicato", "col legno" },
                  nullptr, nullptr, "Strings - ", NameFrom::cleanName, { { "", strings } } },
                { { "harp" }, nullptr, "harpsichord", "Strings - ", NameFrom::fixed, { { "Harp", strings } } },
                { { "fingerbass", "pickedbass", "fretless", "bass guitar", "electric bass", "upright bass" }, nullptr, nullptr,
                  "Basses - ", NameFrom::fixed, { { "Electric Bass", electricBass } } },
                { { "choir", "chorus", "aahs", "oohs" }, nullptr, nullptr, "Choir - ", NameFrom::cleanName, { { "", choir } } },
                { { "timpani", "glockenspiel", "xylophone", "marimba", "vibraphone", "celesta", "/percussion", "tubular" },
                  nullptr, nullptr, "Percussion - ", NameFrom::cleanName, { { "", percussion } } },
                { { "harpsichord" }, nullptr, nullptr, "Pianos - ", NameFrom::fixed, { { "Harpsichord", harpsichord } } },
                { { "pipe organ", "/organ", "hammond" }, nullptr, nullptr, "Organ - ", NameFrom::cleanName, { { "", organ } } },
            };
            return table;
        }

        // Plain substring tests on the whole path. Example: "/guitars/steel_dreadnought.sfz"
        // misses every earlier row and matches the "steel" row, because "guitars" contains
        // "guitar"; it becomes "Guitars - Steel".
        bool matches (const Rule& rule, const juce::String& path)
        {
            const auto any = std::any_of (rule.anyOf.begin(), rule.anyOf.end(),
                                          [&] (const char* word) { return path.contains (word); });
            return any && (rule.alsoNeeds == nullptr || path.contains (rule.alsoNeeds))
                && (rule.mustLack == nullptr || ! path.contains (rule.mustLack));
        }
    }

    // Rules are tried in table order, and the first match returns even when it yields nothing.
    std::vector<PlannedPreset> presetsFor (const juce::String& lowerPath, const juce::String& stem,
                                           const juce::String& cleanName)
    {
        for (const auto& rule : rules())
        {
            if (! matches (rule, lowerPath))
                continue;

            std::vector<PlannedPreset> planned;
            // A matching rule without a prefix passes the file over; returning here also keeps any
            // later rule from claiming it.
            if (rule.prefix == nullptr)
                return planned;
            for (const auto& preset : rule.presets)
            {
                // The Named entry's text is used only by fixed rules. Stem and cleanName rules
                // give each of their presets the caller's text, so with one Named entry they make
                // exactly one preset.
                const auto name = rule.nameFrom == NameFrom::fixed ? juce::String (preset.name)
                                : rule.nameFrom == NameFrom::stem  ? stem
                                                                   : cleanName;
                // The prefix comes first. "Woodwinds - " plus "Flute" gives "Woodwinds - Flute",
                // and the stem rule on "/recorded/room piano.sfz" with stem "room piano" gives
                // "Recorded - room piano".
                planned.push_back ({ rule.prefix + name, preset.mix });
            }
            return planned;
        }
        // Fallback when no rule matched: one preset named after the stem, with the sampled mix.
        return { { "Sampled - " + stem, sampled } };
    }
}
