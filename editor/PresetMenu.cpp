/*
 * Builds the preset bar's popup menu from the name list. Each name is looked up through infoOf and
 * put into one of four sections: protected presets into the instruments section, the rest by
 * engine mode. Inside a section a name goes into a group named by the text before its first " - ",
 * or into MISC when there is none. The category test in shows decides both what build lists and
 * what shownNames returns, so the two always agree. Groups are sorted case-insensitively only when
 * a section is appended, while entries keep name-list order.
 */
#include "editor/PresetMenu.h"
#include "engine/common/EngineTypes.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace
{
    // Only the first separator splits: "Bass - Deep - Wide" is group "Bass", title "Deep - Wide".
    const juce::String groupSeparator (" - ");
    // A preset whose group is literally "MISC" shares this sub-menu with the ungrouped ones, since
    // groupNamed compares exactly.
    const juce::String ungroupedTitle ("MISC");

    // Section order in the menu; downloaded instruments first, then the engine modes in mode order.
    constexpr std::array<const char*, 4> sectionTitles { "INSTRUMENTS", "SYNTH", "SAMPLES", "DRUMS" };
    // Indexes into sectionTitles: 0 is INSTRUMENTS, and mode m lands at 1 + m.
    constexpr size_t instrumentsSection = 0;
    constexpr size_t firstModeSection = 1;
    constexpr int modeCount = 3;

    const juce::String favouriteMark = juce::String::fromUTF8 ("\xe2\x98\x85 ");        // star
    const juce::String distributableMark = juce::String::fromUTF8 ("\xe2\x97\x86 ");    // diamond
    const juce::String downloadOnlyMark = juce::String::fromUTF8 ("\xe2\xac\x87 ");     // down arrow

    struct Entry
    {
        int itemId;
        juce::String text;
    };

    struct Group
    {
        juce::String name;
        std::vector<Entry> entries;
    };

    // Groups in order of first appearance; names compare exactly, so "bass" and "Bass" are two. Found
    // through an index: a library import makes a group per kit, and thousands of them searched one by one
    // held the message thread at every rebuild of the list.
    struct Section
    {
        std::vector<Group> groups;
        std::map<juce::String, size_t> groupIndex;

        Group& groupNamed (const juce::String& name)
        {
            // try_emplace stores groups.size() only for a new name, so that is the index the
            // following push_back fills; the third new group gets index 2.
            const auto [found, added] = groupIndex.try_emplace (name, groups.size());
            if (added)
                groups.push_back (Group { name, {} });
            // The reference holds only until the next call adds a group, because push_back may
            // reallocate; build uses it at once.
            return groups[found->second];
        }
    };

    size_t modeSection (int mode)
    {
        // Out-of-range modes fall back to mode 0: mode 1 gives section 2, while mode -1 or 3 gives
        // section 1.
        return firstModeSection + (size_t) (juce::isPositiveAndBelow (mode, modeCount) ? mode : 0);
    }

    size_t sectionOf (const PresetInfo& info)
    {
        // A protected preset goes to INSTRUMENTS whatever its mode.
        return info.isProtected ? instrumentsSection : modeSection (info.mode);
    }

    // Downloaded instruments are played as samples, so they show with the sample presets.
    bool shows (PresetMenu::Category category, size_t section)
    {
        switch (category)
        {
            case PresetMenu::Category::synth: return section == modeSection ((int) EngineMode::Synth);
            case PresetMenu::Category::samples:
                return section == instrumentsSection || section == modeSection ((int) EngineMode::Sampler);
            case PresetMenu::Category::drums: return section == modeSection ((int) EngineMode::Drum);
            case PresetMenu::Category::all: break;
        }
        // Category::all shows every section.
        return true;
    }

    juce::String entryText (const juce::String& name, const PresetInfo& info)
    {
        const auto group = PresetMenu::groupOf (name);
        // "Bass - Deep" has a group of length 4, plus 3 for the separator, so the title is
        // substring (7), "Deep".
        auto text = group.isEmpty() ? name : name.substring (group.length() + groupSeparator.length());
        if (info.isProtected)
            text = (info.distributable ? distributableMark : downloadOnlyMark) + text;
        // Added last so the favourite mark comes before the instrument mark.
        if (info.favourite)
            text = favouriteMark + text;
        return text;
    }

    void appendSection (juce::PopupMenu& menu, const char* title, Section& section)
    {
        // An empty section gets no header.
        if (section.groups.empty())
            return;

        // Stable, so groups equal but for letter case keep their order of appearance.
        std::stable_sort (section.groups.begin(), section.groups.end(), [] (const Group& a, const Group& b) {
            return a.name.compareIgnoreCase (b.name) < 0;
        });

        menu.addSectionHeader (title);
        for (const auto& group : section.groups)
        {
            juce::PopupMenu subMenu;
            for (const auto& entry : group.entries)
                subMenu.addItem (entry.itemId, entry.text, true, false);
            // Upper-casing can give two sub-menus the same title, for example "bass" and "Bass"
            // both shown as BASS.
            menu.addSubMenu (group.name.toUpperCase(), subMenu);
        }
    }
}

const juce::StringArray PresetMenu::categoryNames { "All", "Synth", "Samples", "Drums" };

PresetMenu PresetMenu::build (const juce::StringArray& names, const InfoLookup& infoOf,
                              const juce::String& currentName, Category category)
{
    PresetMenu result;
    std::array<Section, sectionTitles.size()> sections;

    for (int i = 0; i < names.size(); ++i)
    {
        const auto& name = names[i];
        const auto info = infoOf (name);
        if (! shows (category, sectionOf (info)))
            continue;

        const auto group = groupOf (name);
        auto& section = sections[sectionOf (info)];
        auto& entries = section.groupNamed (group.isEmpty() ? ungroupedTitle : group).entries;
        // The id comes from the index in the full name list, not the filtered one, so filtered
        // names leave gaps and an id maps straight back to names[id - 1].
        entries.push_back ({ i + 1, entryText (name, info) });

        // If the current preset is filtered out or absent, selectedId stays 0.
        if (name == currentName)
            result.selectedId = i + 1;
    }

    for (size_t s = 0; s < sections.size(); ++s)
        appendSection (result.menu, sectionTitles[s], sections[s]);
    return result;
}

juce::StringArray PresetMenu::shownNames (const juce::StringArray& names, const InfoLookup& infoOf, Category category)
{
    juce::StringArray shown;
    for (const auto& name : names)
        if (shows (category, sectionOf (infoOf (name))))
            shown.add (name);
    return shown;
}

juce::String PresetMenu::groupOf (const juce::String& name)
{
    const auto separatorAt = name.indexOf (groupSeparator);
    // Requiring index >= 1 rules out both -1 (no separator) and 0 (a name starting with " - ").
    return separatorAt >= 1 ? name.substring (0, separatorAt) : juce::String();
}

juce::String PresetMenu::kindOfMode (int mode)
{
    // Unknown modes give "SYNTH" through modeSection's fallback.
    return sectionTitles[modeSection (mode)];
}
