#include "editor/GeneratorProgress.h"
#include "presets/PresetGenerator.h"
#include "presets/PresetManager.h"

GeneratorProgress::GeneratorProgress (PresetManager& library, const GeneratorOptions& options)
    : presets (library), run (library.startGenerating (options))
{
    window.setMessage ("Making " + run->describeTotal() + "...");
    window.addProgressBarComponent (progress);
    for (auto* child : window.getChildren())
        if (auto* bar = dynamic_cast<juce::ProgressBar*> (child))
            progressBar = bar;
    showProgress();
    window.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
}

GeneratorProgress::~GeneratorProgress()
{
    slices.stop();
    if (! ended)
        juce::Logger::writeToLog (describeStoppedRun (run->getPresetsMade()));
}

juce::String GeneratorProgress::describeStoppedRun (int made)
{
    return "The preset generator stopped when its window closed; the " + juce::String (made)
           + " presets it wrote are kept";
}

void GeneratorProgress::start()
{
    // The window's callback only cancels; it holds a safe pointer in case the run is gone by then.
    window.enterModalState (true, juce::ModalCallbackFunction::create (
        [safeWindow = juce::Component::SafePointer<juce::AlertWindow> (&window), this] (int) {
            if (safeWindow != nullptr)
                cancel();
        }), false);
    slices.start();
}

bool GeneratorProgress::runSlice()
{
    if (ended)
        return false;
    // What follows the last preset (the list rebuilt over every new one, the window closed) is a piece of
    // its own, so the host's loop has its turn between it and the last presets' saving.
    if (allSaved)
    {
        end();
        return false;
    }

    // A measurement still running when the slice's time is up is waited for in the next slice.
    const auto sliceEnd = std::chrono::steady_clock::now() + sliceTime;
    bool more = true;
    do
        more = presets.generateNext (*run, sliceEnd);
    while (more && std::chrono::steady_clock::now() < sliceEnd);

    const auto total = run->getTotalPresets();
    progress = total > 0 ? (double) run->getPresetsMade() / total : 1.0;
    showProgress();
    allSaved = ! more;
    return ! ended;
}

void GeneratorProgress::showProgress()
{
    // The bar says how many of the presets asked are made, and the kit apart from them.
    if (progressBar != nullptr)
        progressBar->setTextToDisplay (run->describeProgress());
}

void GeneratorProgress::cancel()
{
    end();
}

int GeneratorProgress::getPresetsMade() const
{
    return run->getPresetsMade();
}

juce::String GeneratorProgress::describeProblems() const
{
    return run->describeProblems();
}

void GeneratorProgress::end()
{
    if (ended)
        return;
    ended = true;
    slices.stop();
    if (window.isCurrentlyModal())
        window.exitModalState (1);
    window.setVisible (false);
    if (onFinished != nullptr)
        onFinished();
}
