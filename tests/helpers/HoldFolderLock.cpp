// Takes the presets folder's lock in a process of its own, says "held" on its output and keeps the lock
// until it is killed (or a minute has passed, so that a test that died leaves nothing running for long).
#include "presets/PresetFolderLock.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const PresetFolderLock lock (juce::File (juce::String::fromUTF8 (argv[1])), juce::Time::getMillisecondCounter());
    if (! lock.allowsJob())
        return 1;
    std::cout << "held" << std::endl;
    juce::Thread::sleep (60000);
    return 0;
}
