#pragma once

#include <functional>

// When a status line's text was shown, in the processor's count of sound changes (its loader
// generation, which moves on at every preset load, state restore, import, clear and zone edit). A text
// that names a sound or the outcome of an action ("Loaded X (12 regions)", "Preset generated!") is
// outlived once the count has moved on since.
class SoundChangeStamp
{
public:
    using Count = std::function<int()>;

    explicit SoundChangeStamp (Count soundChanges);

    // The text shown now tells of the sound as it is.
    void take() { stamp = soundChanges(); }
    int now() const { return soundChanges(); }
    bool outlived() const { return soundChanges() != stamp; }

private:
    Count soundChanges;
    int stamp = 0;
};
