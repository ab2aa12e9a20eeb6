#pragma once

#include <juce_core/juce_core.h>

// The name of the preset in use, and whether the sound is that preset at all: after an AI reply, or an
// import that replaced the whole instrument without writing a preset, the name stays while the sound is
// a new one, which a save under the name must not put over the preset's file unasked. The editor reads
// it on the message thread while a host may restore a state, which sets it, on a thread of its own; every
// access takes a copy under a short lock.
class CurrentPresetName
{
public:
    explicit CurrentPresetName (const juce::String& initial) : whole { initial, false } {}

    // Both halves of one moment, for code that works on the live sound and then puts it back.
    struct Whole
    {
        juce::String name;
        // The sound replaced the named preset's, and no preset holds it yet.
        bool unsaved = false;
    };

    juce::String get() const { return getWhole().name; }

    Whole getWhole() const
    {
        const juce::SpinLock::ScopedLockType lock (mutex);
        return whole;
    }

    void restore (const Whole& saved)
    {
        const juce::SpinLock::ScopedLockType lock (mutex);
        whole = saved;
    }

    // A loaded or saved preset: the sound is the file of that name.
    CurrentPresetName& operator= (const juce::String& newName)
    {
        const juce::SpinLock::ScopedLockType lock (mutex);
        whole = { newName, false };
        ++loadsAndSaves;
        return *this;
    }

    // How many times the sound became a preset's file (a load or a save), the name already current
    // included: the name alone does not tell a preset loaded again over its own tweaks.
    juce::uint32 getLoadsAndSaves() const
    {
        const juce::SpinLock::ScopedLockType lock (mutex);
        return loadsAndSaves;
    }

    // The current preset's file takes a new name; the sound is what it was.
    void rename (const juce::String& newName)
    {
        const juce::SpinLock::ScopedLockType lock (mutex);
        whole.name = newName;
    }

    // A new sound replaced the whole instrument (an AI reply's patch, an imported instrument or kit)
    // without a preset written, under the name that stays.
    void markUnsaved()
    {
        const juce::SpinLock::ScopedLockType lock (mutex);
        whole.unsaved = true;
    }

    bool isUnsaved() const { return getWhole().unsaved; }

    operator juce::String() const { return get(); }

    friend bool operator== (const CurrentPresetName& current, const juce::String& other) { return current.get() == other; }
    friend bool operator== (const CurrentPresetName& current, const char* other) { return current.get() == other; }
    friend bool operator!= (const CurrentPresetName& current, const juce::String& other) { return ! (current == other); }
    friend std::ostream& operator<< (std::ostream& stream, const CurrentPresetName& current)
    {
        return stream << current.get();
    }

private:
    Whole whole;
    juce::uint32 loadsAndSaves = 0;
    mutable juce::SpinLock mutex;
};
