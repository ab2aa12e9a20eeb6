#pragma once

#include "platform/RegularFileRead.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// What every importer of instrument content shares: which files count as audio, how a folder is
// searched, how an untrusted text file is read, and how a plain value reaches a parameter.
namespace ContentFiles
{
    // The audio formats the importers take, compared case-insensitively ("KICK.WAV" counts).
    bool hasAudioExtension (const juce::File& file);

    // Regular audio files in the folder (and below it when recursive), sorted by full path so an
    // import gives the same result on every file system. The folder itself may be a symbolic link to a
    // folder (the user picked it); links below it are neither followed nor returned. An import's search
    // ends early, with what it found so far, once stopRequested is set.
    juce::Array<juce::File> findAudioFiles (const juce::File& folder, bool recursive,
                                            const std::atomic<bool>* stopRequested = nullptr);

    // Deeper and larger than any real pack, library or kit; an archive of nested folders or of
    // countless files is read only this far, at every construction.
    static constexpr int maxWalkDepth = 16;
    static constexpr int maxWalkEntries = 100000;

    // Every regular file below the folder whose name matches the wildcard (case-insensitive),
    // sorted by full path, following a symbolic link only at the folder itself. A recursive search
    // reads a bounded depth and number of entries, and logs one line when it stops at either.
    juce::Array<juce::File> findFiles (const juce::File& folder, const juce::String& wildcard, bool recursive,
                                       const std::atomic<bool>* stopRequested = nullptr);

    // Every real folder below the folder (links left out), sorted by full path, within the same bounds,
    // and as early ended.
    juce::Array<juce::File> findFolders (const juce::File& folder, bool recursive, const std::atomic<bool>* stopRequested = nullptr);

    // Untrusted text files are read through the platform's one reader (Platform::readTextFile).
    using Platform::readTextFile;

    // Sets a parameter from a plain value in its own units (a choice by index): through the range,
    // which snaps and clamps, with host notification. Unknown IDs and non-finite values are skipped.
    void setPlainParameter (juce::AudioProcessorValueTreeState& parameters, const juce::String& id, float plainValue);
}
