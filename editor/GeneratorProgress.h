#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>

#include "editor/GeneratorProgressWindow.h"
#include "platform/MessageLoopTurns.h"
#include "presets/GeneratorOptions.h"

class PresetGenerator;
class PresetManager;

// A generator run made a few presets at a time on the message thread, behind a modal window with a
// progress bar and "Cancel", so the program keeps answering while hundreds of loudness measurements
// run: one slice per turn of the message loop, so the user's input is read between two slices. Each
// step saves one complete preset: a run cancelled or destroyed part way leaves the folder with the
// presets made so far and nothing half written. A run destroyed part way (its editor closed,
// the program quit) says in the log how many it wrote.
class GeneratorProgress
{
public:
    GeneratorProgress (PresetManager& presets, const GeneratorOptions& options);
    ~GeneratorProgress();

    // Called once when the run has ended, whether finished or cancelled.
    std::function<void()> onFinished;

    void start();
    // Makes presets until the slice's time is used up, or ends a run that has saved its last; false once
    // the run has ended.
    bool runSlice();
    void cancel();

    bool hasEnded() const noexcept { return ended; }
    int getPresetsMade() const;
    // What the run could not do, in words for the user ("12 of 200 presets could not be written: the
    // disk is full"); empty when it did all it was asked.
    juce::String describeProblems() const;
    juce::AlertWindow& getWindow() noexcept { return window; }
    // What the log says of a run that ended with its editor.
    static juce::String describeStoppedRun (int made);

    // How long one slice may keep the message thread (and the user's input waiting).
    static constexpr std::chrono::milliseconds sliceTime { 40 };

private:
    void showProgress();
    void end();

    PresetManager& presets;
    std::unique_ptr<PresetGenerator> run;
    double progress = 0.0;
    bool allSaved = false;
    bool ended = false;
    GeneratorProgressWindow window;
    // The window's own bar, found once it is added.
    juce::ProgressBar* progressBar = nullptr;
    Platform::MessageLoopTurns slices { [this] { runSlice(); } };
};
