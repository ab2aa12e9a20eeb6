#pragma once

#include <juce_core/juce_core.h>

// The files a download writes beside its pack folder X in the Instruments folder: the archive "X.pkg",
// curl's header dump "X.pkg.headers", the claim's lock file ".X.lock" and a staging folder
// ".X.<8 hex digits>.unpacking" made new for every download. A download killed mid-way leaves them; the
// next start, and the next claim of any pack, remove those of every pack folder that no running
// download holds.
namespace PackDownloadFiles
{
    // The longest pack folder name in bytes of UTF-8: the longest name made from it (a staging folder
    // moved aside, ".X.12345678.unpacking.old") stays within the 255 bytes file systems allow.
    static constexpr int maxFolderNameBytes = 200;

    // The text's longest start that takes at most maxBytes bytes of UTF-8, cut between characters.
    juce::String cutToBytes (const juce::String& text, int maxBytes);

    juce::File archiveFor (const juce::File& instrumentsFolder, const juce::String& folderName);
    // Where curl writes the response headers, for the status line of a failed request.
    juce::File headerFileFor (const juce::File& archive);

    // Makes a staging folder of a name no folder had (an existing one is never reused). An invalid
    // file when none could be made; errno then says why.
    juce::File makeStagingFolder (const juce::File& instrumentsFolder, const juce::String& folderName);

    // Removes the pack folder's staging folders (also those older versions named ".X.unpacking"), at
    // any depth, for a caller that holds its claim. The first that could not be removed, else an
    // invalid file.
    juce::File removeStagingFolders (const juce::File& instrumentsFolder, const juce::String& folderName);

    // The staging folders, the archive and the header dump, for a caller that holds the claim. True
    // when none of them is left; a folder at the archive's or the header dump's name is not touched.
    bool removeLeftovers (const juce::File& instrumentsFolder, const juce::String& folderName);

    // For every lock file in the Instruments folder that no running download holds: removes what its
    // download left, and the lock file once nothing is left.
    void removeAbandoned (const juce::File& instrumentsFolder);
}
