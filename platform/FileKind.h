#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace Platform
{
    // True only for a regular file reached without following a symbolic link. A FIFO or device named
    // like a sample would block or never end a read, and a link may lead out of the folder it sits in.
    bool isRegularFile (const juce::File& file);

    // True for a regular file, also when reached through symbolic links (for files the user picked
    // by hand, which may link anywhere); never for a FIFO or device.
    bool isRegularFileOrLinkToOne (const juce::File& file);

    // True for a symbolic link itself, whatever it points at (or when it dangles).
    bool isSymbolicLink (const juce::File& file);

    // True only for a real folder, not a link to one.
    bool isPlainFolder (const juce::File& file);

    // What tells one file from another that later took its name: its device and inode, the entry's own
    // (a link's, not what it leads to). Nothing when there is no entry of that name.
    struct FileIdentity
    {
        unsigned long long device = 0, inode = 0;
        bool operator== (const FileIdentity& other) const noexcept { return device == other.device && inode == other.inode; }
    };
    std::optional<FileIdentity> identityOf (const juce::File& file);

    // Whether two names lead to one file: the same device and inode, or, on a file system that ignores
    // letter case, names in one folder that differ only in it. FUSE exFAT numbers its files by the name
    // they were looked up under, so "Pad" and "pad" show two inodes there: the folder's entries tell.
    bool namesOneFile (const juce::File& a, const juce::File& b);

    // The names of the entries in a folder ("." and ".." left out), read without looking at any entry;
    // empty when the folder cannot be read.
    juce::StringArray childNames (const juce::File& folder);
}
