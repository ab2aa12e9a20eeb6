// A drag of 60 steps on a zone slider of the sampler panel, until the sampler holds the sample
// again: the panel hands the edit over when the drag ends; the reference applies every step to the
// zone list, as a panel that rebuilds on each value change would. The counter "rebuilds" is the
// number of sampler rebuilds (each reloads the zone's sample) per drag.
#include "bench/BenchSupport.h"
#include "engine/processor/AmbrelProcessor.h"
#include "panels/SamplerPanel.h"
#include "support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
    constexpr double sampleRate = 44100.0;
    constexpr int dragSteps = 60;

    struct DragRig
    {
        // Writes four seconds of a 110 Hz stereo sine as a 24-bit WAV, adds it as a zone, and
        // waits until the sample is loaded.
        DragRig()
        {
            juce::AudioBuffer<float> audio (2, (int) sampleRate * 4);
            for (int i = 0; i < audio.getNumSamples(); ++i)
                for (int channel = 0; channel < 2; ++channel)
                    audio.setSample (channel, i, 0.4f * (float) std::sin (juce::MathConstants<double>::twoPi * 110.0 * i / sampleRate));
            const auto file = folder.child ("cello.wav");
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (file.createOutputStream().release(), sampleRate, 2, 24, {}, 0));
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
            // Destroying the writer finishes and closes the file before the processor reads it.
            writer.reset();
            processor.addZoneFromFile (file.getFullPathName(), 36, 60, 48);
            waitForSamples();
        }

        void waitForSamples()
        {
            // Polls every millisecond until the loader has finished the current generation. The
            // generation count is what both benchmarks measure.
            while (! processor.getSampleLoader().hasFinished (processor.getLoaderGeneration()))
                juce::Thread::sleep (1);
        }

        // Declared before processor, so the scratch data home exists while the processor is built
        // and is torn down only after the processor is destroyed.
        bench_support::ScratchDataHome dataHome;
        TempFolder folder { "ambrel-drag-bench" };
        AmbrelProcessor processor;
    };

    void rebuildOnEveryStep (benchmark::State& state)
    {
        DragRig rig;
        int rebuilds = 0;
        for (auto _ : state)
        {
            // Generations started during one drag equal the sampler rebuilds it caused.
            const int before = rig.processor.getLoaderGeneration();
            for (int step = 1; step <= dragSteps; ++step)
            {
                auto zone = rig.processor.zones[0];
                // 60 + step % 40 runs 61 to 99, then 60 at step 40, then 61 to 80, so every step
                // changes the value.
                zone.hiKey = 60 + step % 40;
                rig.processor.updateZone (0, zone);
            }
            // Waiting is inside the timed loop, so the time includes reloading the sample.
            rig.waitForSamples();
            rebuilds = rig.processor.getLoaderGeneration() - before;
        }
        state.counters["rebuilds"] = rebuilds;
    }
    BENCHMARK (rebuildOnEveryStep)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);

    void panelDrag (benchmark::State& state)
    {
        DragRig rig;
        SamplerPanel panel (rig.processor);
        panel.setBounds (0, 0, 562, 240);
        panel.refreshZoneList();

        juce::Slider* hiKey = nullptr;
        int sliders = 0;
        juce::ListBox* list = nullptr;
        for (auto* child : panel.getChildren())
        {
            // Takes the third Slider child as the hi-key slider, so this depends on the order in
            // which the panel adds its children.
            if (auto* slider = dynamic_cast<juce::Slider*> (child); slider != nullptr && ++sliders == 3)
                hiKey = slider;
            if (auto* box = dynamic_cast<juce::ListBox*> (child))
                list = box;
        }
        list->selectRow (0);

        const auto now = juce::Time::getCurrentTime();
        // One synthetic left-button press on the slider, reused for both mouseDown and mouseUp,
        // marks where the drag begins and ends.
        const juce::MouseEvent press (juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys::leftButtonModifier,
                                      1.0f, 0.0f, 0.0f, 0.0f, 0.0f, hiKey, hiKey, now, {}, now, 1, false);
        int rebuilds = 0;
        for (auto _ : state)
        {
            const int before = rig.processor.getLoaderGeneration();
            hiKey->mouseDown (press);
            for (int step = 1; step <= dragSteps; ++step)
                hiKey->setValue (60 + step % 40, juce::sendNotificationSync);
            hiKey->mouseUp (press);
            rig.waitForSamples();
            // Only the last iteration's count is reported.
            rebuilds = rig.processor.getLoaderGeneration() - before;
        }
        state.counters["rebuilds"] = rebuilds;
    }
    BENCHMARK (panelDrag)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);
}

int main (int argc, char** argv)
{
    // Sets up the GUI framework, needed for the panel's components and the desktop mouse source
    // used above.
    juce::ScopedJuceInitialiser_GUI juce;
    return bench_support::runRegisteredBenchmarks (argc, argv);
}
