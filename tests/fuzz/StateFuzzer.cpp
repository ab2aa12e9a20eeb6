// What a host hands the plug-in when it opens a project: any bytes, through setStateInformation.
#include "FuzzProcessor.h"
#include "FuzzSeeds.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzing::writeSeedsWhenAsked ([] (const juce::File& corpus)
    {
        auto& processor = fuzzing::sharedProcessor();
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        corpus.getChildFile ("plain.state").replaceWithData (state.getData(), state.getSize());

        fuzzing::giveZonesAndHarmonics (processor);
        processor.getStateInformation (state);
        corpus.getChildFile ("zones.state").replaceWithData (state.getData(), state.getSize());
    });
    // The shared processor is built here as well, so it exists before the first input even when no
    // seeds are written.
    fuzzing::sharedProcessor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Every input reaches the same processor, so whatever state one input leaves behind is still
    // there when the next arrives.
    fuzzing::sharedProcessor().setStateInformation (data, (int) size);
    return 0;
}
