/*
 * Keeps held notes in order of arrival and compacts the array when one is removed.
 */
#include "engine/sampler/HeldNoteStack.h"

void HeldNoteStack::push (int note) noexcept
{
    if (note < 0 || note >= numNotes)
        return;
    // Removing first keeps count at most 128, so the write stays in range.
    remove (note);
    notes[(std::size_t) count++] = note;
}

void HeldNoteStack::remove (int note) noexcept
{
    int kept = 0;
    for (int i = 0; i < count; ++i)
        if (notes[(std::size_t) i] != note)
            notes[(std::size_t) kept++] = notes[(std::size_t) i];
    count = kept;
}
