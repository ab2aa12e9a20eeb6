#pragma once

#include <juce_core/juce_core.h>

namespace testing_support
{
    // A tmpfs of a given size mounted over a folder of this test's own (created when missing) for as long
    // as the object lives: a disk that fills up. Mounting needs root; where the system refuses it,
    // isMounted is false and skipReason says why, for the test to skip with.
    class SmallVolume
    {
    public:
        SmallVolume (const juce::File& mountPoint, const juce::String& size);
        ~SmallVolume();

        SmallVolume (const SmallVolume&) = delete;
        SmallVolume& operator= (const SmallVolume&) = delete;

        bool isMounted() const noexcept { return mounted; }
        juce::String skipReason() const;

        // Fills the volume with a hidden filler file until only about freeBytes are left (whole pages).
        void leaveFree (juce::int64 freeBytes);
        // Gives the volume a new size, keeping what it holds, and removes the filler: a start with room.
        void makeRoom (const juce::String& size);
        // Remounts the volume read-only, as a disk that refuses every change, even root's.
        void makeReadOnly();
        juce::int64 freeBytes() const;

    private:
        juce::File mountPoint, filler;
        bool mounted = false;
        int mountError = 0;
    };
}
