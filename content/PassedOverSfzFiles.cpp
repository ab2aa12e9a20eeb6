#include "content/PassedOverSfzFiles.h"

#include "content/ContentFiles.h"
#include "platform/AppDataFolder.h"
#include "platform/WholeFileWrite.h"

#include <sys/stat.h>

namespace
{
    // Far more than the lines of every pack the entry count of a folder walk lets through.
    constexpr juce::int64 maxMemoryBytes = 32 << 20;

    // A path may hold any character but "/" and NUL: line breaks and "%" are written as %XX, so that
    // one line holds one file.
    juce::String escaped (const juce::String& path)
    {
        juce::String text;
        for (auto p = path.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;
            if (c < 0x20 || c == '%')
                text << "%" << juce::String::toHexString ((int) c).paddedLeft ('0', 2);
            else
                text << juce::String::charToString (c);
        }
        return text;
    }

    juce::String unescaped (const juce::String& text)
    {
        if (! text.containsChar ('%'))
            return text;

        juce::String path;
        for (int i = 0; i < text.length(); ++i)
        {
            if (text[i] == '%' && i + 2 < text.length() && juce::CharacterFunctions::getHexDigitValue (text[i + 1]) >= 0
                && juce::CharacterFunctions::getHexDigitValue (text[i + 2]) >= 0)
            {
                path << juce::String::charToString ((juce::juce_wchar) text.substring (i + 1, i + 3).getHexValue32());
                i += 2;
            }
            else
            {
                path << juce::String::charToString (text[i]);
            }
        }
        return path;
    }

    bool isWholeNumber (const juce::String& text)
    {
        return text.isNotEmpty() && text.length() < 20 && text.containsOnly ("0123456789");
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

bool PassedOverSfzFiles::stampOf (const juce::File& file, Stamp& stamp)
{
    struct stat info {};
    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return false;
    stamp.size = (juce::int64) info.st_size;
    stamp.modified = (juce::int64) info.st_mtim.tv_sec * 1000000000 + (juce::int64) info.st_mtim.tv_nsec;
    return true;
}

void PassedOverSfzFiles::load()
{
    juce::String text;
    if (! ContentFiles::readTextFile (memoryFile, maxMemoryBytes, text))
        return;

    juce::StringArray lines;
    lines.addLines (text);
    for (const auto& line : lines)
    {
        // size, modification time, path
        const auto size = line.upToFirstOccurrenceOf (" ", false, false);
        const auto rest = line.fromFirstOccurrenceOf (" ", false, false);
        const auto modified = rest.upToFirstOccurrenceOf (" ", false, false);
        const auto path = unescaped (rest.fromFirstOccurrenceOf (" ", false, false));
        if (isWholeNumber (size) && isWholeNumber (modified) && juce::File::isAbsolutePath (path))
            remembered[path.toStdString()] = { size.getLargeIntValue(), modified.getLargeIntValue() };
    }
}

bool PassedOverSfzFiles::contains (const juce::File& sfzFile)
{
    const auto key = sfzFile.getFullPathName().toStdString();
    const auto found = remembered.find (key);
    if (found == remembered.end())
        return false;

    Stamp now;
    if (! stampOf (sfzFile, now) || ! (now == found->second))
    {
        changed = true;
        return false;
    }
    met[key] = now;
    return true;
}

void PassedOverSfzFiles::remember (const juce::File& sfzFile)
{
    Stamp now;
    if (! stampOf (sfzFile, now))
        return;
    met[sfzFile.getFullPathName().toStdString()] = now;
    changed = true;
}

void PassedOverSfzFiles::save() const
{
    if (! changed && met.size() == remembered.size())
        return;

    juce::MemoryOutputStream text;
    for (const auto& [path, stamp] : met)
        text << juce::String (stamp.size) << " " << juce::String (stamp.modified) << " "
             << escaped (juce::String::fromUTF8 (path.c_str())) << "\n";
    memoryFile.getParentDirectory().createDirectory();
    if (const auto written = Platform::writeWholeFile (memoryFile, text.toString()); written.failed())
        juce::Logger::writeToLog ("Could not write " + memoryFile.getFullPathName() + ": " + written.getErrorMessage());
}
