#pragma once

// Where the window system sends the keys, for a program that must not take them from another one.
namespace Platform::KeyboardFocus
{
    // True when the keys go to a window of another program: the window that holds the input focus (or,
    // when the focus follows the pointer, the window under it) is in no top-level window of ours. A host
    // window that embeds one of ours counts as ours; keys that go nowhere in particular count as no one's.
    bool isHeldElsewhere();
}
