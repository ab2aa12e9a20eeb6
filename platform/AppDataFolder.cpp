/*
 * Locates the product data folder in the XDG data home and translates files to and from their
 * place relative to it, so paths kept in presets survive the folder being moved. DataFolderPlaces
 * looks the folder path up once, with a trailing slash, and compares by string prefix; fileNamed
 * and foundAgainInDataFolder follow full paths to the current folder.
 */
#include "platform/AppDataFolder.h"

#include <sys/stat.h>

namespace Platform
{
    namespace
    {
        constexpr const char* productFolderName = "Ambrel";

        bool nameIsHeld (const juce::String& path)
        {
            struct stat info {};
            // lstat, so a dangling symbolic link still counts as a held name.
            return ::lstat (path.toRawUTF8(), &info) == 0;
        }

        // A place that stays inside the folder it is looked for in.
        bool isPlainPlace (const juce::String& place)
        {
            auto parts = juce::StringArray::fromTokens (place, "/", {});
            // Rejects an empty place and any empty, "." or ".." part, so "a//b" and "../x" can't
            // lead outside the folder.
            return place.isNotEmpty() && ! parts.contains ("") && ! parts.contains (".") && ! parts.contains ("..");
        }
    }

    juce::File productDataFolder()
    {
        const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
        // A relative XDG_DATA_HOME is ignored, as the XDG specification requires.
        const auto base = juce::File::isAbsolutePath (dataHome)
                              ? juce::File (dataHome)
                              : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
        return base.getChildFile (productFolderName);
    }

    DataFolderPlaces::DataFolderPlaces() : folderPath (productDataFolder().getFullPathName() + "/") {}

    std::optional<juce::String> DataFolderPlaces::placeOf (const juce::File& file) const
    {
        const auto& path = file.getFullPathName();
        // The data folder itself has no place.
        if (! path.startsWith (folderPath) || path.length() == folderPath.length())
            return std::nullopt;
        return path.substring (folderPath.length());
    }

    bool DataFolderPlaces::names (const juce::String& keptPath, const juce::File& file) const
    {
        const auto& path = file.getFullPathName();
        if (keptPath == path)
            return true;
        if (! path.startsWith (folderPath))
            return false;
        // A kept place is the end of the path: asked of every file a start ranks, so nothing is copied.
        if (! juce::File::isAbsolutePath (keptPath))
            return path.length() == folderPath.length() + keptPath.length() && path.endsWith (keptPath);
        // "/old/Ambrel/Instruments/A/K.sfz" names the current folder's Instruments/A/K.sfz.
        return keptPath.endsWith ("/" + juce::String (productFolderName) + "/" + path.substring (folderPath.length()));
    }

    juce::File DataFolderPlaces::fileNamed (const juce::String& keptPath) const
    {
        return juce::File (juce::File::isAbsolutePath (keptPath) ? foundAgainInDataFolder (keptPath) : folderPath + keptPath);
    }

    juce::String foundAgainInDataFolder (const juce::String& path)
    {
        if (! juce::File::isAbsolutePath (path) || nameIsHeld (path))
            return path;

        // The earlier data folder may lie below a folder of the same name: each is tried, outermost first.
        const auto marker = "/" + juce::String (productFolderName) + "/";
        const auto currentFolder = productDataFolder().getFullPathName() + "/";
        // For "/x/Ambrel/y/Ambrel/I/K.sfz", "y/Ambrel/I/K.sfz" is tried first, then "I/K.sfz"; the
        // first that exists wins.
        for (auto at = path.indexOf (marker); at >= 0; at = path.indexOf (at + 1, marker))
        {
            const auto place = path.substring (at + marker.length());
            const auto candidate = currentFolder + place;
            if (candidate != path && isPlainPlace (place) && nameIsHeld (candidate))
                return candidate;
        }
        return path;
    }
}
