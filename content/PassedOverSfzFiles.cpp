/*
 * Keeps, from one start to the next, a stamp of each SFZ file the library passed over, so that a
 * later construction can skip the file while nothing about it has changed. The constructor loads
 * the memory file into remembered. contains checks a fresh stamp against the remembered one and
 * copies a match into met, while remember stamps a newly passed-over file into met. save writes
 * only met back, so a remembered file that is never asked about in a run is left out of the
 * rewritten memory.
 */
#include "content/PassedOverSfzFiles.h"

#include "content/ContentFiles.h"
#include "content/MemoryText.h"
#include "platform/AppDataFolder.h"
#include "platform/WholeFileWrite.h"

#include <sys/stat.h>

namespace
{
    // Far more than the lines of every pack the entry count of a folder walk lets through.
    constexpr juce::int64 maxMemoryBytes = 32 << 20;

    // Digits only, so a sign, a space or the leading "/" of a path ends the number loop in
    // readLine.
    bool isWholeNumber (const juce::String& text)
    {
        return text.isNotEmpty() && text.length() < 20 && text.containsOnly ("0123456789");
    }

    // Seconds and nanoseconds as one count: 2 s and 5 ns give 2000000005.
    juce::int64 nanosecondsOf (const timespec& time)
    {
        return (juce::int64) time.tv_sec * 1000000000 + (juce::int64) time.tv_nsec;
    }
}

PassedOverSfzFiles::PassedOverSfzFiles (juce::File file) : memoryFile (std::move (file))
{
    load();
}

juce::File PassedOverSfzFiles::defaultMemoryFile()
{
    return Platform::productDataFolder().getChildFile ("Instrument library passed over.txt");
}

bool PassedOverSfzFiles::stampOf (const juce::File& file, std::vector<juce::String> places, Stamp& stamp)
{
    struct stat info {};
    // lstat does not follow links, so a link or anything but a regular file gets no stamp and is
    // never passed over.
    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return false;
    stamp.size = (juce::int64) info.st_size;
    stamp.modified = nanosecondsOf (info.st_mtim);
    stamp.changed = nanosecondsOf (info.st_ctim);
    stamp.placesChanged = newestChangeOf (places);
    stamp.places = std::move (places);
    return true;
}

// The change time (not the modification time, which an unpacked archive sets to its own dates) moves
// whenever a file is written or replaced, or a folder gains or loses an entry.
juce::int64 PassedOverSfzFiles::newestChangeOf (const std::vector<juce::String>& places)
{
    juce::int64 newest = 0;
    for (const auto& place : places)
    {
        struct stat info {};
        // A place that cannot be stat'ed, such as a sample folder not yet made, adds nothing, so
        // creating it later raises the value and breaks the match.
        if (::lstat (place.toRawUTF8(), &info) == 0)
            newest = std::max (newest, nanosecondsOf (info.st_ctim));
    }
    return newest;
}

// size, modification time, [[change time,] newest change of the places,] path, then each place after a
// tab. The places and then the change time were added later: a line without them is read, and its file
// is tried once more.
void PassedOverSfzFiles::readLine (const juce::String& line, Stamps& into)
{
    const auto fields = juce::StringArray::fromTokens (line, "\t", {});
    auto rest = fields[0];
    std::vector<juce::int64> numbers;
    // At most four leading numbers are taken; the first token that is not one starts the path.
    for (auto number = rest.upToFirstOccurrenceOf (" ", false, false); numbers.size() < 4 && isWholeNumber (number);
         number = rest.upToFirstOccurrenceOf (" ", false, false))
    {
        numbers.push_back (number.getLargeIntValue());
        rest = rest.fromFirstOccurrenceOf (" ", false, false);
    }
    if (numbers.size() < 2)
        return;

    // Given "10 20 30 40 /a.sfz" the stamp has size 10, modified 20, changed 30 and placesChanged
    // 40. Given "10 20 40 /a.sfz" changed is unknown and placesChanged is 40. A fresh stamp always
    // has both values, so an unknown one never compares equal.
    Stamp stamp { numbers[0], numbers[1], {}, {}, {} };
    if (numbers.size() == 4)
        stamp.changed = numbers[2];
    if (numbers.size() >= 3)
        stamp.placesChanged = numbers.back();
    for (int i = 1; i < fields.size() && stamp.places.size() < maxPlacesPerFile; ++i)
        if (const auto place = MemoryText::unescaped (fields[i]); juce::File::isAbsolutePath (place))
            stamp.places.push_back (place);

    const auto path = MemoryText::unescaped (rest);
    // A later line for the same path replaces the earlier one.
    if (juce::File::isAbsolutePath (path))
        into[path.toStdString()] = std::move (stamp);
}

void PassedOverSfzFiles::load()
{
    juce::String text;
    // If the read fails, remembered stays empty and every file is parsed again.
    if (! ContentFiles::readTextFile (memoryFile, maxMemoryBytes, text))
        return;

    juce::StringArray lines;
    lines.addLines (text);
    for (const auto& line : lines)
        readLine (line, remembered);
}

bool PassedOverSfzFiles::contains (const juce::File& sfzFile)
{
    const auto key = sfzFile.getFullPathName().toStdString();
    const auto found = remembered.find (key);
    if (found == remembered.end())
        return false;

    Stamp now;
    // The fresh stamp covers the remembered places. On a mismatch the file stays out of met, and
    // changed makes save drop it.
    if (! stampOf (sfzFile, found->second.places, now) || ! (now == found->second))
    {
        changed = true;
        return false;
    }
    met[key] = std::move (now);
    return true;
}

void PassedOverSfzFiles::remember (const juce::File& sfzFile, const std::set<juce::String>& places)
{
    std::vector<juce::String> kept;
    // The set is ordered, so the first maxPlacesPerFile paths in sorted order are kept.
    for (auto place = places.begin(); place != places.end() && kept.size() < maxPlacesPerFile; ++place)
        kept.push_back (*place);

    Stamp now;
    if (! stampOf (sfzFile, std::move (kept), now))
        return;
    met[sfzFile.getFullPathName().toStdString()] = std::move (now);
    changed = true;
}

void PassedOverSfzFiles::save() const
{
    // met only gains keys from contains matches, which are all remembered, or from remember, which
    // sets changed. So when changed is false, equal sizes mean every remembered file matched
    // again.
    if (! changed && met.size() == remembered.size())
        return;

    juce::MemoryOutputStream text;
    for (const auto& [path, stamp] : met)
    {
        // All four numbers are always written, with 0 for an unknown one, so the line is read back
        // in its four-number form.
        text << juce::String (stamp.size) << " " << juce::String (stamp.modified) << " " << juce::String (stamp.changed.value_or (0))
             << " " << juce::String (stamp.placesChanged.value_or (0)) << " " << MemoryText::escaped (juce::String::fromUTF8 (path.c_str()));
        for (const auto& place : stamp.places)
            text << "\t" << MemoryText::escaped (place);
        text << "\n";
    }
    memoryFile.getParentDirectory().createDirectory();
    if (const auto written = Platform::writeWholeFile (memoryFile, text.toString()); written.failed())
        juce::Logger::writeToLog ("Could not write " + memoryFile.getFullPathName() + ": " + written.getErrorMessage());
}
