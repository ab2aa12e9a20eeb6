#pragma once

#include <juce_core/juce_core.h>

// The name of the preset in use. The editor reads it on the message thread while a host may restore
// a state, which sets it, on a thread of its own; every access takes a copy under a short lock.
class CurrentPresetName
{
public:
    explicit CurrentPresetName (const juce::String& initial) : name (initial) {}

    juce::String get() const
    {
        const juce::SpinLock::ScopedLockType lock (mutex);
        return name;
    }

    CurrentPresetName& operator= (const juce::String& newName)
    {
        const juce::SpinLock::ScopedLockType lock (mutex);
        name = newName;
        return *this;
    }

    operator juce::String() const { return get(); }

    friend bool operator== (const CurrentPresetName& current, const juce::String& other) { return current.get() == other; }
    friend bool operator== (const CurrentPresetName& current, const char* other) { return current.get() == other; }
    friend bool operator!= (const CurrentPresetName& current, const juce::String& other) { return ! (current == other); }
    friend std::ostream& operator<< (std::ostream& stream, const CurrentPresetName& current)
    {
        return stream << current.get();
    }

private:
    juce::String name;
    mutable juce::SpinLock mutex;
};
