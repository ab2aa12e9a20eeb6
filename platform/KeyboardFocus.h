#pragma once

namespace juce
{
    class ComponentPeer;
}

// Where the window system sends the keys, for a program that must not take them from another one.
namespace Platform::KeyboardFocus
{
    // True when the keys go to a window of another program: the window that holds the input focus (or,
    // when the focus follows the pointer, the window under it) is in no top-level window of ours. A host
    // window that embeds one of ours counts as ours; keys that go nowhere in particular count as no one's.
    bool isHeldElsewhere();

    // Gives the peer's own window the input focus of the window system: a host that embeds the window may
    // keep the focus on its own and hand no keys on, so a click on a text field asks for it here.
    void takeFor (juce::ComponentPeer& peer);
}
