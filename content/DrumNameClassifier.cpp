/*
 * Maps a sample's name, or the folders holding it, to a General MIDI drum note, and answers -1
 * when nothing decides. drumNoteFromName walks one ordered table of word rows and returns the note
 * of the first row whose words match. drumNoteFromPath runs a fixed chain of tests over the two
 * nearest folder names and the file name, and the cymbalNote and hatNote helpers split a family
 * into its notes. All text is lower-cased before testing, and every word list is written in lower
 * case to match.
 */
#include "content/DrumNameClassifier.h"

#include <vector>

namespace
{
    using Words = std::vector<const char*>;

    struct NameRow
    {
        int note;
        Words contained;
        Words whole; // the whole name must equal one of these
    };

    // Tried from the top; the first match decides. The order settles the overlaps: pedal and open hats
    // before the generic hat, a ride bell before the ride, an electric snare before the snare, named toms
    // before the generic tom, and "808" (a sub kick) before the kick.
    const std::vector<NameRow>& nameRows()
    {
        // Built once, on the first call. Short abbreviations such as "hh", "sd" and "bd" sit in
        // whole, so they count only as the entire name; as substrings they would hit inside
        // unrelated words. Example: "Open HiHat 2" becomes "open hihat 2". It passes the side
        // stick, clap and pedal rows and stops at "open hi" with 46, before the closed-hat row
        // could take it on "hihat".
        static const std::vector<NameRow> rows {
            { 37, { "side stick", "sidestick", "rimshot", "rim shot", "rim" }, {} },
            { 39, { "hand clap", "handclap", "clap" }, {} },
            { 44, { "pedal hat", "pedal hi", "pedalhh", "hat pedal", "phh" }, {} },
            { 46, { "open hat", "open hi", "openhh", "hat open", "ohh", "hho" }, {} },
            { 42, { "closed hat", "closed hi", "closedhh", "hat closed", "chh", "hhc", "hi-hat", "hihat", "hi hat",
                    "hat", "_hh", "hh_" },
              { "hh" } },
            { 52, { "china", "chinese" }, {} },
            { 53, { "ride bell", "ridebell", "bell" }, {} },
            { 49, { "crash", "cymbal" }, {} },
            { 51, { "ride" }, {} },
            { 40, { "electric snare", "elec snare", "e snare", "esnare" }, {} },
            { 38, { "snare", "snr", "_sd", "sd_" }, { "sd" } },
            { 43, { "low floor tom", "floor tom", "flrtom", "floortom" }, {} },
            { 45, { "low tom", "lowtom", "tom lo", "lo tom" }, {} },
            { 47, { "low-mid tom", "low mid tom", "lowmid" }, {} },
            { 48, { "hi-mid tom", "hi mid tom", "himid", "mid tom", "midtom" }, {} },
            { 50, { "high tom", "hi tom", "hightom", "hitom" }, {} },
            { 47, { "tom" }, {} },
            { 35, { "acoustic bass drum", "sub kick", "subkick", "808" }, {} },
            { 36, { "kick", "bass drum", "bassdrum", "_bd", "bd_", "kik", "kck", "bdrum", "boom" }, { "bd" } },
            { 60, { "bongo", "conga", "cowbell", "cow bell", "tambourine", "tamb", "shaker", "shake", "shkr", "clave",
                    "claves", "woodblock", "wood block", "guiro", "cabasa", "triangle", "agogo", "vibraslap", "maraca",
                    "djembe", "tabla", "cuica", "whistle", "block", "perc", "prc", "fx", "hit", "stab", "zap", "blip",
                    "tone" },
              {} },
        };
        return rows;
    }

    // Stops at the first word found. An empty list gives false, which is how rows with no whole
    // words never match on equality.
    bool containsAny (const juce::String& text, const Words& words)
    {
        for (const auto* word : words)
            if (text.contains (word))
                return true;
        return false;
    }

    bool equalsAny (const juce::String& text, const Words& words)
    {
        for (const auto* word : words)
            if (text == word)
                return true;
        return false;
    }

    // Tested against the folder text, which joins the holding folder and its parent with a space.
    const Words snareFolders { "snare" };
    const Words kickFolders { "kick", "bass drum" };
    const Words hatFolders { "hat", "hihat", "hi-hat" };
    const Words pedalWords { "pedal", "ped" };
    const Words cymbalFolders { "cymbal", "crash", "ride", "china" };
    // Unlike the folder lists, these are tested against the file name, so "Crash 16.wav" in a
    // neutral folder still counts as a cymbal.
    const Words cymbalNames { "ride", "china", "crash", "cymbal", "cym" };
    const Words sideStickFolders { "rimshot", "rim ", "sidestick", "side stick" };
    const Words percussionFolders { "perc", "conga", "bongo", "cowbell", "shaker", "tambour", "clave", "block",
                                    "world", "aux", "fx", "vox", "vocal", "scratch" };

    // Ride is checked before china, and crash 49 is the default. A "cymbals" folder holding "China
    // 18" yields 52, and one holding "Splash" yields 49.
    int cymbalNote (const juce::String& dirs, const juce::String& name)
    {
        if (name.contains ("ride") || dirs.contains ("ride"))
            return 51;
        if (name.contains ("china") || dirs.contains ("china"))
            return 52;
        return 49;
    }

    // "open" wins over the pedal words, and closed 42 is the default: "hh open pedal" gives 46 and
    // "hh ped" gives 44.
    int hatNote (const juce::String& name)
    {
        if (name.contains ("open"))
            return 46;
        return containsAny (name, pedalWords) ? 44 : 42;
    }
}

int drumNoteFromName (const juce::String& name)
{
    const auto text = name.toLowerCase();
    for (const auto& row : nameRows())
        if (containsAny (text, row.contained) || equalsAny (text, row.whole))
            return row.note;
    return -1;
}

int drumNoteFromPath (const juce::String& path)
{
    const juce::File file (path);
    const auto folder = file.getParentDirectory();
    const auto dirs = (folder.getFileName() + " " + folder.getParentDirectory().getFileName()).toLowerCase();
    const auto name = file.getFileNameWithoutExtension().toLowerCase();

    // Snare and kick folders outrank every word in the file name, so "Kick/Clap Layer.wav" stays
    // 36.
    if (containsAny (dirs, snareFolders))
        return 38;
    if (containsAny (dirs, kickFolders))
        return 36;
    // A clap in any other folder, hats and cymbals included, is still a clap; only snare and kick
    // folders come before it.
    if (name.contains ("clap"))
        return 39;
    if (containsAny (dirs, hatFolders))
        return hatNote (name);
    if (containsAny (dirs, cymbalFolders) || containsAny (name, cymbalNames))
        return cymbalNote (dirs, name);
    // Tom folders give the generic tom 47; file names do not tell the toms apart on this path.
    if (dirs.contains ("tom"))
        return 47;
    if (dirs.contains ("clap"))
        return 39;
    if (containsAny (dirs, sideStickFolders))
        return 37;
    if (containsAny (dirs, percussionFolders))
        return 60;
    return -1;
}
