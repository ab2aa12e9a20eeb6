/*
 * Tests how PresetMenu::build turns a list of preset names, plus per-name PresetInfo, into a popup
 * menu of section headers and group sub-menus, and how it reports the selected item id. The
 * outline helper flattens the built menu into text lines so that one string comparison checks
 * order, titles, ids and entry text at once. Library pairs the name list with a map of infos and
 * passes PresetMenu::build a lookup that yields a default PresetInfo for names absent from the
 * map. The last test checks the two static helpers the grouping relies on, groupOf and kindOfMode.
 */
#include "editor/PresetMenu.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
    // Each mark includes its trailing space, so in expected entries the marks sit directly before
    // the entry text.
    const juce::String star = juce::String::fromUTF8 ("\xe2\x98\x85 ");
    const juce::String diamond = juce::String::fromUTF8 ("\xe2\x97\x86 ");
    const juce::String arrow = juce::String::fromUTF8 ("\xe2\xac\x87 ");

    // The menu written out a line per entry: "[SECTION]", a sub-menu's title, "  id text".
    juce::StringArray outline (const juce::PopupMenu& menu)
    {
        juce::StringArray lines;
        // Only section headers and sub-menus are allowed at the top level; anything else is
        // written as an "unexpected" line, which makes the comparison fail.
        for (juce::PopupMenu::MenuItemIterator section (menu); section.next();)
        {
            const auto& item = section.getItem();
            if (item.isSectionHeader)
                lines.add ("[" + item.text + "]");
            else if (item.subMenu != nullptr)
            {
                lines.add (item.text);
                for (juce::PopupMenu::MenuItemIterator entry (*item.subMenu); entry.next();)
                {
                    const auto& inner = entry.getItem();
                    // Entries must be enabled and unticked, so the current preset is reported only
                    // through selectedId, never through a tick.
                    EXPECT_TRUE (inner.isEnabled);
                    EXPECT_FALSE (inner.isTicked);
                    lines.add ("  " + juce::String (inner.itemID) + " " + inner.text);
                }
            }
            else
                lines.add ("unexpected top-level item " + item.text);
        }
        return lines;
    }

    struct Library
    {
        juce::StringArray names;
        std::map<juce::String, PresetInfo> infos;

        PresetMenu build (const juce::String& current) const
        {
            // The lookup captures this, so the returned menu must not call it after the Library is
            // gone.
            return PresetMenu::build (names, [this] (const juce::String& name) {
                const auto found = infos.find (name);
                return found != infos.end() ? found->second : PresetInfo {};
            }, current);
        }
    };

    // Defaults describe a plain, unprotected, distributable preset that is not a favourite; only
    // mode must be given.
    PresetInfo info (int mode, bool favourite = false, bool isProtected = false, bool distributable = true)
    {
        PresetInfo result;
        result.mode = mode;
        result.favourite = favourite;
        result.isProtected = isProtected;
        result.distributable = distributable;
        return result;
    }
}

// Sections in a fixed order, groups sorted ignoring case (equal names keep their order), titles
// upper case, entries in list order under the text after the group; downloaded instruments carry
// their marks and sit under INSTRUMENTS whatever their mode.
TEST (PresetMenuTest, PutsEachPresetInItsSectionAndGroup)
{
    Library library;
    // Ids follow list position from 1, so " - Odd" is 1, "Pad" is 8 and "Strings - Warm" is 10.
    // Names without an entry in infos get a default PresetInfo and land under SYNTH here.
    library.names = { " - Odd", "bass - Sub", "Drums - Kit 01", "Keys - Rhodes", "Lead - Saw", "LEAD - Loud",
                      "Lead - Square", "Pad", "Piano - Grand", "Strings - Warm" };
    // "Piano - Grand" has mode 1 and "Strings - Warm" has mode 2, yet both sit under INSTRUMENTS
    // because they are protected. The distributable one gets diamond and the other gets arrow.
    library.infos = { { "Drums - Kit 01", info (2) },
                      { "Keys - Rhodes", info (1) },
                      { "Pad", info (0, true) },
                      { "Piano - Grand", info (1, true, true, true) },
                      { "Strings - Warm", info (2, true, true, false) } };

    const auto menu = library.build ("Pad");
    // "Lead" and "LEAD" form two groups that compare equal when case is ignored, so they keep list
    // order: Saw and Square come before Loud. " - Odd" has no group and appears under MISC with
    // its full name.
    const juce::StringArray expected { "[INSTRUMENTS]",
                                       "PIANO",
                                       "  9 " + star + diamond + "Grand",
                                       "STRINGS",
                                       "  10 " + star + arrow + "Warm",
                                       "[SYNTH]",
                                       "BASS",
                                       "  2 Sub",
                                       "LEAD",
                                       "  5 Saw",
                                       "  7 Square",
                                       "LEAD",
                                       "  6 Loud",
                                       "MISC",
                                       "  1  - Odd",
                                       "  8 " + star + "Pad",
                                       "[SAMPLES]",
                                       "KEYS",
                                       "  4 Rhodes",
                                       "[DRUMS]",
                                       "DRUMS",
                                       "  3 Kit 01" };
    EXPECT_EQ (outline (menu.menu).joinIntoString ("\n"), expected.joinIntoString ("\n"));
    EXPECT_EQ (menu.selectedId, 8);
}

// Matching is case-sensitive and uses the whole name: "lead - saw" and the entry text "Saw" both
// give 0. An empty library yields an empty menu and 0.
TEST (PresetMenuTest, SelectsOnlyTheExactCurrentName)
{
    Library library;
    library.names = { "Bass - Deep", "Lead - Saw" };
    for (const auto& [current, id] : std::map<juce::String, int> { { "Lead - Saw", 2 },
                                                                     { "lead - saw", 0 },
                                                                     { "Saw", 0 },
                                                                     { "Init", 0 } })
        EXPECT_EQ (library.build (current).selectedId, id) << current;

    const auto empty = Library {}.build ("Init");
    EXPECT_EQ (empty.menu.getNumItems(), 0);
    EXPECT_EQ (empty.selectedId, 0);
}

TEST (PresetMenuTest, GroupsAndKinds)
{
    // The group is the text before the first " - ". "Pad -Soft" lacks the full separator, so it
    // has no group, and " - Odd" yields an empty group.
    for (const auto& [name, group] : std::map<juce::String, juce::String> { { "Bass - Deep", "Bass" },
                                                                              { "A - B - C", "A" },
                                                                              { " - Odd", "" },
                                                                              { "Pad", "" },
                                                                              { "Pad -Soft", "" },
                                                                              { "", "" } })
        EXPECT_EQ (PresetMenu::groupOf (name), group) << name;

    // Only modes 1 and 2 choose another section; every other value, including -1 and 3, falls back
    // to SYNTH.
    for (const auto& [mode, kind] : std::map<int, juce::String> { { -1, "SYNTH" }, { 0, "SYNTH" },
                                                                   { 1, "SAMPLES" }, { 2, "DRUMS" },
                                                                   { 3, "SYNTH" } })
        EXPECT_EQ (PresetMenu::kindOfMode (mode), kind) << mode;
}
