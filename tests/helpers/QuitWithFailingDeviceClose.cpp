// Runs the standalone program's session on the settings folder given, sets GAIN to 0.3 and quits,
// with a device close that says "closing" on its output and aborts: what the settings file holds
// then is what a crash inside the device's teardown leaves.
#include "engine/processor/AmbrelProcessor.h"
#include "standalone/StandaloneSession.h"
#include "standalone/StandaloneSettings.h"
#include "support/XErrorTolerance.h"

#include <cstdlib>
#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
        return 2;
    tolerateXErrors();
    const juce::ScopedJuceInitialiser_GUI juce;
    auto options = StandaloneSettings::fileOptions();
    options.folderName = juce::String::fromUTF8 (argv[1]);
    auto session = std::make_unique<StandaloneSession> ("Ambrel", StandaloneSettings::open (options), [] (juce::AudioDeviceManager&) {
        std::cout << "closing" << std::endl;
        std::abort();
    });
    auto& parameters = dynamic_cast<AmbrelProcessor&> (session->getProcessor()).parameters;
    auto* gain = parameters.getParameter ("GAIN");
    gain->setValueNotifyingHost (gain->convertTo0to1 (0.3f));
    session = nullptr;
    std::cout << "ended" << std::endl;
    return 0;
}
