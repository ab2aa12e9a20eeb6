#pragma once

#include <array>
#include <cstddef>

// The held keys of a mono voice, most recent last, each note at most once. Fixed storage, so the
// audio thread can push and remove without allocating.
class HeldNoteStack
{
public:
    static constexpr int numNotes = 128;

    // Moves the note to the top (it is removed first when already held). Notes outside 0..127 are ignored.
    void push (int note) noexcept;
    void remove (int note) noexcept;
    void clear() noexcept { count = 0; }

    bool isEmpty() const noexcept { return count == 0; }
    int size() const noexcept { return count; }
    int top() const noexcept { return count > 0 ? notes[(std::size_t) count - 1] : -1; }

private:
    std::array<int, numNotes> notes {};
    int count = 0;
};
