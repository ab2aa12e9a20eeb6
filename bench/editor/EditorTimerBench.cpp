// Times what the open editor costs beside a host: one tick of its 33 ms timer with the Synth page
// shown, idle and while a chord plays (the meter's needle and the gate grid's step moving), each
// with the repaints the tick asked for painted at once on a real window; one full repaint of the
// window as the reference; one page switch (the engine mode set on the message thread, as a host that
// automates on its UI thread sets it, shown at the next tick and painted); and the share of a core the whole editor takes while its message loop
// runs for two seconds, idle and playing. Run under a display (xvfb-run).
#include "editor/AmbrelEditor.h"
#include "engine/processor/AmbrelProcessor.h"
#include "support/MessagePump.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <ctime>
#include <thread>

namespace
{
    constexpr double tickSeconds = AmbrelEditor::timerIntervalMs / 1000.0;

    // A see-through layer over the whole editor: every repaint of any part of the window paints it
    // too, so it adds up how much of the window was painted.
    struct PaintedAreaCounter : juce::Component
    {
        PaintedAreaCounter() { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics& g) override
        {
            paintedPixels += (double) g.getClipBounds().getWidth() * g.getClipBounds().getHeight();
        }
        double paintedPixels = 0.0;
    };
    PaintedAreaCounter paintedArea;

    // Built by main inside the framework's lifetime; the editor opens at the first benchmark that
    // needs it, after the message loop's baseline was taken without it.
    AmbrelProcessor* benchProcessor = nullptr;
    std::unique_ptr<AmbrelEditor> openEditor;
    AmbrelEditor* benchEditor = nullptr;

    void ensureEditorOpen()
    {
        if (openEditor != nullptr)
            return;
        openEditor = std::make_unique<AmbrelEditor> (*benchProcessor);
        openEditor->setName ("Ambrel");
        openEditor->addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowAppearsOnTaskbar);
        openEditor->setVisible (true);
        benchEditor = openEditor.get();
        benchEditor->addAndMakeVisible (paintedArea);
        paintedArea.setBounds (benchEditor->getLocalBounds());
        pumpMessagesFor (300);
    }

    double processCpuSeconds()
    {
        timespec now {};
        clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &now);
        return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
    }

    void paintPendingRepaints()
    {
        if (auto* peer = benchEditor->getPeer())
            peer->performAnyPendingRepaintsNow();
    }

    // What the audio thread publishes while a chord plays: a level swinging between 0.3 and 0.9 and
    // the gate walking one step per eighth at 120 BPM (about every 7.5 ticks).
    void publishPlaying (int tick)
    {
        benchProcessor->outputLevel = 0.6f + 0.3f * (float) std::sin (0.7 * tick);
        benchProcessor->playingGateStep = (tick * 4 / 30) % 16;
    }

    void publishSilence()
    {
        benchProcessor->outputLevel = 0.0f;
        benchProcessor->playingGateStep = -1;
    }

    void settle()
    {
        ensureEditorOpen();
        publishSilence();
        for (int i = 0; i < 200; ++i)
            benchEditor->timerCallback();
        paintPendingRepaints();
    }

    // Lets the X server hand back the shared image of the last paint (the window paints nothing
    // new while one is pending), outside the measured time.
    void letServerCatchUp()
    {
        pumpMessagesFor (20);
    }

    // Times one step as process CPU time, with the server's catching up left out; reports the step's
    // cost as a share of the 33 ms between ticks: the share of one core the timer takes.
    template <typename Step>
    void timeSteps (benchmark::State& state, Step&& step)
    {
        letServerCatchUp();
        double total = 0.0;
        for (auto _ : state)
        {
            const double before = processCpuSeconds();
            step();
            paintPendingRepaints();
            const double spent = processCpuSeconds() - before;
            state.SetIterationTime (spent);
            total += spent;
            letServerCatchUp();
        }
        state.counters["core_percent"] = 100.0 * total / (double) state.iterations() / tickSeconds;
    }

    void BM_TimerTickIdle (benchmark::State& state)
    {
        settle();
        timeSteps (state, [] { benchEditor->timerCallback(); });
    }

    void BM_TimerTickChordPlaying (benchmark::State& state)
    {
        int tick = 0;
        timeSteps (state, [&tick] {
            publishPlaying (tick++);
            benchEditor->timerCallback();
        });
        publishSilence();
    }

    void BM_FullRepaint (benchmark::State& state)
    {
        ensureEditorOpen();
        timeSteps (state, [] { benchEditor->repaint(); });
    }

    // Synth, Sampler, Drum and round again: each step one change of the mode, the tick that follows it
    // and the window's repaint; the switch without its repaint is reported beside the whole step.
    void BM_PageSwitch (benchmark::State& state)
    {
        settle();
        letServerCatchUp();
        auto& mode = *benchProcessor->parameters.getParameter ("MODE");
        int next = 0;
        double switching = 0.0, switchingWall = 0.0;
        const double paintedBefore = paintedArea.paintedPixels;
        for (auto _ : state)
        {
            next = (next + 1) % 3;
            const double before = processCpuSeconds();
            const auto wallBefore = juce::Time::getMillisecondCounterHiRes();
            mode.setValueNotifyingHost (mode.convertTo0to1 ((float) next));
            benchEditor->timerCallback();
            const double switched = processCpuSeconds();
            switchingWall += juce::Time::getMillisecondCounterHiRes() - wallBefore;
            paintPendingRepaints();
            state.SetIterationTime (processCpuSeconds() - before);
            switching += switched - before;
            letServerCatchUp();
        }
        state.counters["switch_without_paint_ms"] = 1000.0 * switching / (double) state.iterations();
        // The same in wall time: what the window system's answers add to it.
        state.counters["switch_without_paint_wall_ms"] = switchingWall / (double) state.iterations();
        // How much of the window one switch repaints.
        state.counters["windows_painted_per_switch"] = (paintedArea.paintedPixels - paintedBefore)
                                                       / (AmbrelEditor::editorWidth * AmbrelEditor::editorHeight)
                                                       / (double) state.iterations();
        mode.setValueNotifyingHost (mode.convertTo0to1 (0.0f));
        settle();
    }

    // The same picture rendered in software into an image, with no window server involved.
    void BM_FullRepaintIntoImage (benchmark::State& state)
    {
        ensureEditorOpen();
        for (auto _ : state)
            benchmark::DoNotOptimize (benchEditor->createComponentSnapshot (benchEditor->getLocalBounds()));
    }

    // The whole editor with every timer it runs (its own, the waveform view's, the modulation
    // panel's), measured as process CPU time over wall time while the message loop runs.
    void runMessageLoop (benchmark::State& state, bool withEditor, bool playing)
    {
        if (withEditor)
            settle();
        std::atomic<bool> running { true };
        std::thread audio ([&running, playing] {
            for (int tick = 0; running; ++tick)
            {
                if (playing)
                    publishPlaying (tick);
                std::this_thread::sleep_for (std::chrono::milliseconds (AmbrelEditor::timerIntervalMs));
            }
        });

        constexpr int loopMs = 2000;
        for (auto _ : state)
        {
            const double cpuBefore = processCpuSeconds();
            const double paintedBefore = paintedArea.paintedPixels;
            pumpMessagesFor (loopMs);
            state.SetIterationTime (loopMs / 1000.0);
            state.counters["core_percent"] = 100.0 * (processCpuSeconds() - cpuBefore) / (loopMs / 1000.0);
            // How many whole windows' worth of pixels were painted per second.
            state.counters["windows_painted_per_s"] = (paintedArea.paintedPixels - paintedBefore)
                                                       / (AmbrelEditor::editorWidth * AmbrelEditor::editorHeight)
                                                       / (loopMs / 1000.0);
        }
        running = false;
        audio.join();
        publishSilence();
    }

    // The reference: the same loop and the same publishing thread before any editor exists.
    void BM_MessageLoopWithoutEditor (benchmark::State& state) { runMessageLoop (state, false, false); }
    void BM_MessageLoopIdle (benchmark::State& state) { runMessageLoop (state, true, false); }
    void BM_MessageLoopChordPlaying (benchmark::State& state) { runMessageLoop (state, true, true); }
}

BENCHMARK (BM_MessageLoopWithoutEditor)->UseManualTime()->Iterations (1)->Repetitions (3)->ReportAggregatesOnly();
BENCHMARK (BM_TimerTickIdle)->UseManualTime()->Unit (benchmark::kMicrosecond)->Iterations (200)->Repetitions (5)->ReportAggregatesOnly();
BENCHMARK (BM_TimerTickChordPlaying)->UseManualTime()->Unit (benchmark::kMicrosecond)->Iterations (200)->Repetitions (5)->ReportAggregatesOnly();
BENCHMARK (BM_FullRepaint)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (50)->Repetitions (5)->ReportAggregatesOnly();
BENCHMARK (BM_PageSwitch)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (30)->Repetitions (5)->ReportAggregatesOnly();
BENCHMARK (BM_FullRepaintIntoImage)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly();
BENCHMARK (BM_MessageLoopIdle)->UseManualTime()->Iterations (1)->Repetitions (3)->ReportAggregatesOnly();
BENCHMARK (BM_MessageLoopChordPlaying)->UseManualTime()->Iterations (1)->Repetitions (3)->ReportAggregatesOnly();

int main (int argc, char** argv)
{
    // This program opens a real window. The framework installs its handlers for the X server's
    // harmless errors (a window manager's atoms that Xvfb lacks) only in what it takes for a
    // standalone application, which it tells by this function being set.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    bench_support::ScratchDataHome scratch;
    juce::ScopedJuceInitialiser_GUI juce;

    AmbrelProcessor processor;
    benchProcessor = &processor;
    const int result = bench_support::runRegisteredBenchmarks (argc, argv);
    openEditor.reset();
    return result;
}
