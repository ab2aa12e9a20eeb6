// Constructs and destroys one processor with the data home given on the command line, as a host or the
// standalone program does at start-up. Tests start several of these at once.
#include "engine/processor/AmbrelProcessor.h"

#include <cstdlib>

int main (int argc, char** argv)
{
    if (argc != 2)
        return 2;
    setenv ("XDG_DATA_HOME", argv[1], 1);
    juce::ScopedJuceInitialiser_GUI juce;
    {
        AmbrelProcessor processor;
    }
    return 0;
}
