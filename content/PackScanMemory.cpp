#include "content/PackScanMemory.h"

#include "content/ContentFiles.h"
#include "content/MemoryText.h"
#include "platform/AppDataFolder.h"
#include "platform/WholeFileWrite.h"

#include <algorithm>

#include <sys/stat.h>

namespace
{
    // Far more than the lines of every pack the entry count of a folder walk lets through.
    constexpr juce::int64 maxMemoryBytes = 64 << 20;
    constexpr const char* header = "ambrel instrument library packs 1";

    // FNV-1a: a check of the marks and of the memory's own text, not a defence against forgery: the
    // worst a forged memory can do is name presets as a scan of forged files would.
    class Digest
    {
    public:
        Digest& add (const void* data, size_t bytes)
        {
            for (size_t i = 0; i < bytes; ++i)
                value = (value ^ static_cast<const juce::uint8*> (data)[i]) * 1099511628211ull;
            return *this;
        }
        Digest& add (const juce::String& text) { return add (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1); }
        Digest& add (juce::int64 number) { return add (&number, sizeof (number)); }
        juce::uint64 get() const { return value; }

    private:
        juce::uint64 value = 14695981039346656037ull;
    };

    juce::int64 nanosecondsOf (const timespec& time)
    {
        return (juce::int64) time.tv_sec * 1000000000 + (juce::int64) time.tv_nsec;
    }

    juce::String hexOf (juce::uint64 value) { return juce::String::toHexString ((juce::int64) value); }

    // A path below the pack that stays below it: no empty, "." or ".." part and no leading separator.
    bool isPlainRelativePath (const juce::String& path)
    {
        if (path.isEmpty() || path.startsWithChar ('/') || path.endsWithChar ('/') || path.contains ("//"))
            return false;
        // A "." or ".." part starts with a dot at the start or after a separator.
        if (! path.startsWithChar ('.') && ! path.contains ("/."))
            return true;
        for (const auto& part : juce::StringArray::fromTokens (path, "/", {}))
            if (part.isEmpty() || part == "." || part == "..")
                return false;
        return path.isNotEmpty();
    }

    bool isWholeNumber (const juce::String& text)
    {
        return text.isNotEmpty() && text.length() < 10 && text.trimCharactersAtStart ("-").containsOnly ("0123456789");
    }
}

PackScanMemory::PackScanMemory (juce::File file) : memoryFile (std::move (file))
{
    load();
}

juce::File PackScanMemory::defaultMemoryFile()
{
    return Platform::productDataFolder().getChildFile ("Instrument library packs.txt");
}

// Everything the pack's files were remembered by: each folder's change and modification times, each
// SFZ file's size, modification and change times, and what was remembered of each file.
std::optional<PackScanMemory::Marks> PackScanMemory::marksOf (const juce::File& pack, const Pack& scan)
{
    Digest digest;
    juce::int64 newest = 0;
    const auto packPath = pack.getFullPathName() + "/";
    struct stat info {};
    for (int i = -1; i < scan.folders.size(); ++i)
    {
        const auto relative = i < 0 ? juce::String() : scan.folders[i];
        if (::lstat ((packPath + relative).toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode))
            return {};
        digest.add (relative).add (nanosecondsOf (info.st_ctim)).add (nanosecondsOf (info.st_mtim));
        newest = std::max (newest, nanosecondsOf (info.st_ctim));
    }
    for (const auto& instrument : scan.instruments)
    {
        if (::lstat ((packPath + instrument.relativePath).toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
            return {};
        digest.add (instrument.relativePath).add ((juce::int64) info.st_size).add (nanosecondsOf (info.st_mtim))
            .add (nanosecondsOf (info.st_ctim)).add ((juce::int64) instrument.score);
        newest = std::max (newest, nanosecondsOf (info.st_ctim));
        for (const auto& name : instrument.plannedNames)
            digest.add (name);
        digest.add ((juce::int64) instrument.plannedNames.size());
    }
    return Marks { digest.get(), newest };
}

const std::vector<PackScanMemory::Instrument>* PackScanMemory::recall (const juce::File& pack)
{
    const auto key = pack.getFullPathName().toStdString();
    const auto found = remembered.find (key);
    if (found == remembered.end())
        return nullptr;
    // Marks of 0 were kept for a pack that was still settling: it is scanned again.
    if (const auto marks = marksOf (pack, found->second); found->second.marks == 0 || ! marks || marks->digest != found->second.marks)
        return nullptr;
    return &(met[key] = found->second).instruments;
}

const std::vector<PackScanMemory::Instrument>& PackScanMemory::learn (const juce::File& pack, const juce::StringArray& folders,
                                                                     std::vector<Instrument> instruments,
                                                                     juce::int64 scanBeganMilliseconds)
{
    Pack scan { folders, std::move (instruments), 0 };
    // A pack that changed while or just before it was scanned is scanned again at the next start.
    const auto beganNanoseconds = scanBeganMilliseconds * (juce::int64) 1000000;
    if (const auto marks = marksOf (pack, scan); marks && marks->newestChange < beganNanoseconds - unsettledNanoseconds)
        scan.marks = marks->digest;
    changed = true;
    return (met[pack.getFullPathName().toStdString()] = std::move (scan)).instruments;
}

void PackScanMemory::forget (const juce::File& pack)
{
    met.erase (pack.getFullPathName().toStdString());
    changed = true;
}

void PackScanMemory::recordMaker (const juce::String& presetName, const juce::File& sfzFile)
{
    madeNow[presetName] = places.placeOf (sfzFile).value_or (sfzFile.getFullPathName());
}

void PackScanMemory::load()
{
    juce::String text;
    if (ContentFiles::readTextFile (memoryFile, maxMemoryBytes, text) && ! parse (text))
    {
        remembered.clear();
        madeBy.clear();
    }
}

// Whole or not at all: the last line holds the digest of the text before it.
bool PackScanMemory::parse (const juce::String& text)
{
    const auto body = text.upToLastOccurrenceOf ("end\t", false, false);
    const auto check = text.fromLastOccurrenceOf ("end\t", false, false).trimEnd();
    if (! text.startsWith (juce::String (header) + "\n") || check != hexOf (Digest().add (body).get()))
        return false;

    Pack* pack = nullptr;
    for (const auto& line : juce::StringArray::fromLines (body.fromFirstOccurrenceOf ("\n", false, false)))
    {
        if (line.isEmpty())
            continue;
        auto fields = juce::StringArray::fromTokens (line, "\t", {});
        for (auto& field : fields)
            field = MemoryText::unescaped (field);

        const auto kind = fields[0];
        if (kind == "pack" && fields.size() == 3 && juce::File::isAbsolutePath (fields[1]))
        {
            pack = &remembered[fields[1].toStdString()];
            pack->marks = (juce::uint64) fields[2].getHexValue64();
        }
        else if (kind == "dir" && fields.size() == 2 && pack != nullptr && isPlainRelativePath (fields[1]))
        {
            pack->folders.add (fields[1]);
        }
        else if (kind == "sfz" && fields.size() >= 3 && pack != nullptr && isPlainRelativePath (fields[1]) && isWholeNumber (fields[2]))
        {
            Instrument instrument { fields[1], fields[2].getIntValue(), {} };
            for (int i = 3; i < fields.size(); ++i)
                instrument.plannedNames.add (fields[i]);
            pack->instruments.push_back (std::move (instrument));
        }
        else if (kind == "made" && fields.size() == 3 && (juce::File::isAbsolutePath (fields[2]) || isPlainRelativePath (fields[2])))
        {
            madeBy[fields[1]] = fields[2];
        }
        else
        {
            return false;
        }
    }
    return true;
}

void PackScanMemory::save() const
{
    if (! changed && met.size() == remembered.size() && madeNow == madeBy)
        return;

    // A stream grows its buffer geometrically; a String appended to line by line copies itself whole at
    // every line, which for a pack of 20,000 SFZ files made the save the slowest step of a start.
    juce::MemoryOutputStream out;
    out << header << "\n";
    const auto line = [&out] (std::initializer_list<juce::String> fields)
    {
        juce::StringArray escaped;
        for (const auto& field : fields)
            escaped.add (MemoryText::escaped (field));
        out << escaped.joinIntoString ("\t") << "\n";
    };
    for (const auto& [path, pack] : met)
    {
        line ({ "pack", juce::String::fromUTF8 (path.c_str()), hexOf (pack.marks) });
        for (const auto& folder : pack.folders)
            line ({ "dir", folder });
        for (const auto& instrument : pack.instruments)
        {
            out << "sfz\t" << MemoryText::escaped (instrument.relativePath) << "\t" << juce::String (instrument.score);
            for (const auto& name : instrument.plannedNames)
                out << "\t" << MemoryText::escaped (name);
            out << "\n";
        }
    }
    for (const auto& [name, sfz] : madeNow)
        line ({ "made", name, sfz });
    const auto body = out.toUTF8();

    memoryFile.getParentDirectory().createDirectory();
    const auto text = body + "end\t" + hexOf (Digest().add (body).get()) + "\n";
    if (const auto written = Platform::writeWholeFile (memoryFile, text); written.failed())
        juce::Logger::writeToLog ("Could not write " + memoryFile.getFullPathName() + ": " + written.getErrorMessage());
}
