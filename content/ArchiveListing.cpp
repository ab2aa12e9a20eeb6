#include "content/ArchiveListing.h"

#include <algorithm>
#include <limits>

namespace ArchiveListing
{
    namespace
    {
        // Beyond any real file; keeps a hostile size and the sums from overflowing.
        constexpr juce::int64 hugeBytes = (juce::int64) 1 << 60;
        // Mode, links, owner, group, size and three date words come before the name.
        constexpr int columnsBeforeName = 8;
        constexpr int sizeColumn = 4;
        // A name longer than this is counted but not kept, and names stop being kept past the total:
        // a hostile archive of long names then costs no more memory than a real one.
        constexpr size_t maxLineBytes = 16384;
        constexpr size_t maxKeptNameBytes = 32 << 20;

        juce::int64 inBlocks (juce::int64 bytes)
        {
            return juce::jmax ((juce::int64) 1, (bytes + blockBytes - 1) / blockBytes) * blockBytes;
        }

        // 0 for what is not a plain number: a device's "8,1", or anything odd.
        juce::int64 sizeValue (const std::string& digits)
        {
            if (digits.empty() || digits.find_first_not_of ("0123456789") != std::string::npos)
                return 0;
            return digits.size() > 18 ? hugeBytes : juce::jmin (hugeBytes, (juce::int64) std::stoll (digits));
        }

        // bsdtar writes "\\", "\n" and the like, and other bytes it cannot print as three octal digits.
        std::string unescaped (const std::string& name)
        {
            static const std::string named = "abfnrtv\\", meant = "\a\b\f\n\r\t\v\\";
            std::string plain;
            for (size_t i = 0; i < name.size(); ++i)
            {
                if (name[i] != '\\' || i + 1 == name.size())
                    plain += name[i];
                else if (const auto letter = named.find (name[i + 1]); letter != std::string::npos)
                    plain += meant[letter], ++i;
                else if (i + 3 < name.size() && name.find_first_not_of ("01234567", i + 1) >= i + 4)
                    plain += (char) std::stoi (name.substr (i + 1, 3), nullptr, 8), i += 3;
                else
                    plain += name[i];
            }
            return plain;
        }

        // The path below the folder that bsdtar unpacks into: without "./" or "/" in front or "/" after.
        std::string relativePath (std::string path)
        {
            for (;;)
            {
                if (path.rfind ("./", 0) == 0)
                    path.erase (0, 2);
                else if (path.rfind ("/", 0) == 0)
                    path.erase (0, 1);
                else
                    break;
            }
            while (! path.empty() && path.back() == '/')
                path.pop_back();
            return path;
        }
    }

    Reader::Reader (int maxEntriesToTake) : maxEntries (maxEntriesToTake) {}

    bool Reader::read (const char* bytes, size_t count)
    {
        for (size_t i = 0; i < count && ! result.tooManyEntries; ++i)
        {
            if (bytes[i] == '\n')
                endLine();
            else if (line.size() < maxLineBytes)
                line += bytes[i];
        }
        return ! result.tooManyEntries;
    }

    void Reader::endLine()
    {
        if (++result.entries > maxEntries)
            result.tooManyEntries = true;

        std::string columns[columnsBeforeName];
        size_t position = 0;
        for (auto& column : columns)
        {
            position = line.find_first_not_of (' ', position);
            if (position == std::string::npos)
                break;
            const auto end = juce::jmin (line.find (' ', position), line.size());
            column = line.substr (position, end - position);
            position = end;
        }

        const auto bytes = sizeValue (columns[sizeColumn]);
        result.bytes = juce::jmin (hugeBytes, result.bytes + bytes);
        result.diskBytes = juce::jmin (hugeBytes, result.diskBytes + inBlocks (bytes));

        // One space parts the date from the name, which may itself begin with spaces. A name too long
        // to keep counts as nested beyond any bound.
        const auto isFile = columns[0].rfind ("-", 0) == 0;
        if (line.size() >= maxLineBytes)
            result.depth = std::numeric_limits<int>::max();
        else if (position != std::string::npos && position + 1 < line.size())
        {
            const auto path = relativePath (unescaped (line.substr (position + 1)));
            result.depth = std::max (result.depth, (int) std::count (path.begin(), path.end(), '/') + 1);
            if (isFile && ! path.empty() && (keptNameBytes += path.size()) <= maxKeptNameBytes)
                result.files.insert (path);
        }
        line.clear();
    }

    Size measure (const juce::File& tar, const juce::File& archive, int maxEntries, int timeoutMs,
                  const std::atomic<bool>* stopRequested)
    {
        const juce::StringArray arguments { tar.getFullPathName(), "-tvf", archive.getFullPathName(), "--numeric-owner" };
        Reader reader (maxEntries);
        Platform::ChildProcessRunner::Watch watch;
        watch.readOutput = [&] (const char* bytes, size_t count) { return reader.read (bytes, count); };
        const auto listed = Platform::ChildProcessRunner::run (arguments, timeoutMs, stopRequested, watch);

        auto size = reader.size();
        size.listed = listed;
        return size;
    }
}
