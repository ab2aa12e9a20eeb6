#include "editor/GeneratorProgress.h"
#include "engine/processor/AmbrelProcessor.h"
#include "support/PresetFolders.h"
#include "support/Snapshot.h"

#include <gtest/gtest.h>

// The window of a run of all types says the presets asked for and the kit apart, from the first moment
// to the last; its pictures show the bar's words at the start and at the end.
TEST (GeneratorProgressTest, TheWindowSaysThePresetsAskedAndTheKitApart)
{
    testing_support::FreshDataHome home;
    AmbrelProcessor processor;
    GeneratorOptions options;
    options.type = "All";
    options.count = 3;

    GeneratorProgress progress (processor.presetManager, options);
    auto& window = progress.getWindow();
    EXPECT_TRUE (window.getDescription().endsWith ("Making 3 presets and a kit...")) << window.getDescription();
    window.setSize (400, window.getHeight());
    EXPECT_NE (testing_support::saveSnapshot (window.createComponentSnapshot (window.getLocalBounds()),
                                              "generator-progress-start.png"), juce::File());

    while (progress.runSlice())
        ;
    EXPECT_EQ (progress.getPresetsMade(), 4);
    EXPECT_NE (testing_support::saveSnapshot (window.createComponentSnapshot (window.getLocalBounds()),
                                              "generator-progress-end.png"), juce::File());
}
