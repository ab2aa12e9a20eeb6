// Hands one input from the world to the entry point that reads it, in a process of its own under an
// address-space limit, so that a test can give it a deadline and kill it when it hangs. Prints what
// came of it on one line.
//
//   AmbrelReadUntrustedInput DATA_HOME state FILE     setStateInformation with the file's bytes
//   AmbrelReadUntrustedInput DATA_HOME preset NAME    PresetManager::loadPreset of a preset in DATA_HOME
//   AmbrelReadUntrustedInput DATA_HOME kit FOLDER     AmbrelProcessor::loadDrumKit
//   AmbrelReadUntrustedInput DATA_HOME construct -    a processor's construction (which reads every pack's SFZ)
//   AmbrelReadUntrustedInput DATA_HOME list -         a processor's construction, then the preset list of its mode
//   AmbrelReadUntrustedInput DATA_HOME reply FILE     AIReplyParser::parse of a reply with the file as body
//
// For the processor's entry points the line says whether the processor's state and zones changed; for
// construction, how many presets it wrote; for the list, its names; for the reply, its outcome.
#include "engine/processor/AmbrelProcessor.h"
#include "presets/AIReplyParser.h"
#include "support/AddressSpaceLimit.h"

#include <cstdio>
#include <cstdlib>

namespace
{
    // Counted from what the program takes at its start, which under a sanitizer holds terabytes of
    // reserved shadow memory.
    constexpr rlim_t addressSpaceHeadroom = (rlim_t) 4 << 30;

    juce::MemoryBlock stateOf (AmbrelProcessor& processor)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    }

    // A processor holding a kit and a named sound of the user's, so that a change shows.
    void giveUsersSound (AmbrelProcessor& processor)
    {
        SampleZone zone;
        zone.filePath = "/users/own/Kick.wav";
        zone.rootNote = zone.loKey = zone.hiKey = 36;
        processor.zones = { zone };
        processor.presetManager.currentPresetName = "Mine";
        processor.parameters.getParameter ("MODE")->setValueNotifyingHost (1.0f);
    }

    juce::String readThroughProcessor (const juce::String& kind, const juce::String& argument)
    {
        AmbrelProcessor processor;
        if (kind == "construct")
            return juce::String (PresetManager::getPresetsFolder().getNumberOfChildFiles (juce::File::findFiles, "*.xml"))
                   + " presets";
        if (kind == "list")
            return processor.presetManager.getPresetNamesForCurrentMode().joinIntoString (", ");

        giveUsersSound (processor);
        const auto before = stateOf (processor);
        if (kind == "state")
        {
            juce::MemoryBlock bytes;
            juce::File (argument).loadFileAsData (bytes);
            processor.setStateInformation (bytes.getData(), (int) bytes.getSize());
        }
        else if (kind == "preset")
        {
            processor.presetManager.loadPreset (argument);
        }
        else if (kind == "kit")
        {
            int mapped = 0, skipped = 0;
            processor.loadDrumKit (argument, mapped, skipped);
        }
        else
        {
            return "unknown kind";
        }
        return stateOf (processor) == before ? "unchanged" : "changed";
    }
}

int main (int argc, char** argv)
{
    if (argc != 4)
        return 2;

    const testing_support::AddressSpaceLimit limit (addressSpaceHeadroom);
    setenv ("XDG_DATA_HOME", argv[1], 1);
    setenv ("HOME", argv[1], 1);

    const juce::String kind (argv[2]);
    const auto argument = juce::String::fromUTF8 (argv[3]);
    juce::String outcome;
    if (kind == "reply")
    {
        juce::MemoryBlock body;
        juce::File (argument).loadFileAsData (body);
        AIHttpClient::Reply reply;
        reply.connected = true;
        reply.status = 200;
        reply.body.assign (static_cast<const char*> (body.getData()), body.getSize());
        outcome = AIReplyParser::parse (reply).error;
    }
    else
    {
        const juce::ScopedJuceInitialiser_GUI framework;
        outcome = readThroughProcessor (kind, argument);
    }
    std::printf ("%s\n", outcome.toRawUTF8());
    return 0;
}
