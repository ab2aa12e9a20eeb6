#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <optional>
#include <vector>

// Finds the sample files that an instrument names. Paths written on Windows use "\" and may name files
// in another letter case than they have on disk: every element that does not exist as written is
// looked up without regard to case, one element at a time from the instrument's folder. A folder is
// listed at most once per resolver, so one resolver serves a whole import. Only regular files are
// found (a FIFO named like a sample would block its reader for ever).
//
// Inside a pack (see PackFolder) no symbolic link is followed and nothing outside the pack folder is
// returned or even looked at: an absolute path, or a ".." that climbs out of the pack, is refused
// before the disk is touched.
class SamplePathResolver
{
public:
    SamplePathResolver (juce::File instrumentFolder, std::optional<juce::File> packFolder);

    // The file at path (absolute, or relative to folder, which is itself relative to the instrument's
    // folder unless absolute); nothing when there is none or it may not be reached.
    std::optional<juce::File> resolve (const juce::String& folder, const juce::String& path) const;

    // For a path that resolves to nothing: the deepest existing folder its lookup reached, where the
    // missing file or folder would appear (inside the pack when there is one).
    std::optional<juce::File> deepestFolderOf (const juce::String& folder, const juce::String& path) const;

private:
    // A folder's entries by lower-case name; several when names differ only in letter case.
    using Listing = std::map<juce::String, std::vector<juce::File>>;

    std::optional<juce::File> walk (const juce::String& folder, const juce::String& path, juce::File& reached) const;
    std::optional<juce::StringArray> elementsInsidePack (const juce::String& path) const;
    bool isAcceptedFolder (const juce::File& file) const;
    bool isAcceptedFile (const juce::File& file) const;
    std::optional<juce::File> findChild (const juce::File& parent, const juce::String& name, bool last) const;
    const Listing& listingOf (const juce::File& folder) const;

    juce::File instrumentFolder;
    std::optional<juce::File> packFolder;
    // Filled as lookups need them; an import runs on one thread.
    mutable std::map<juce::String, Listing> listings;
};
