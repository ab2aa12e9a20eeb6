// Import Folder of 2,000 short samples whose names hold no note (every root found by pitch): read on
// the calling thread, as the import ran before it had a worker, against the same import on the import
// worker with the message loop turning until it ends. Medians of runs taken in turn.
#include "bench/BenchSupport.h"
#include "content/SampleFolderImport.h"
#include "engine/processor/AmbrelProcessor.h"
#include "support/MessagePump.h"
#include "support/TempFolder.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>

namespace
{
    constexpr int sampleCount = 2000;
    constexpr int runs = 5;
    constexpr double rate = 44100.0;

    // Writes sampleCount mono 16-bit WAVs of 8820 frames, 0.2 s at 44100 Hz. They are named "take
    // 0000.wav" onward, so no name holds a note, and one buffer is refilled for each file.
    void writeTones (const juce::File& folder)
    {
        juce::WavAudioFormat wav;
        juce::AudioBuffer<float> tone (1, 8820);
        for (int i = 0; i < sampleCount; ++i)
        {
            // Pitch climbs a semitone per file over three octaves from 110 Hz and then repeats:
            // file 12 is 220 Hz, file 24 is 440 Hz, and file 36 is back at 110 Hz.
            const auto hz = 110.0 * std::pow (2.0, (i % 36) / 12.0);
            for (int frame = 0; frame < tone.getNumSamples(); ++frame)
                tone.setSample (0, frame, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * hz * frame / rate));
            const auto file = folder.getChildFile ("take " + juce::String (i).paddedLeft ('0', 4) + ".wav");
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (new juce::FileOutputStream (file), rate, 1, 16, {}, 0));
            // The writer is destroyed at the end of each pass, which finishes that file before the
            // next is written.
            writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
        }
    }

    double secondsOf (const std::function<void()>& run)
    {
        const auto start = juce::Time::getHighResolutionTicks();
        run();
        return juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
    }

    double median (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        // Takes the middle of the sorted values: with five runs, the third fastest.
        return values[values.size() / 2];
    }
}

int main()
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const bench_support::ScratchDataHome dataHome;
    const TempFolder temp ("ambrel-folder-bench");
    writeTones (temp.get());

    std::vector<double> here, onWorker;
    int added = 0, skipped = 0;
    // Each run times both imports back to back, each on a processor of its own, so both paths meet
    // the same conditions across the runs.
    for (int run = 0; run < runs; ++run)
    {
        {
            AmbrelProcessor processor;
            // Only this import fills added and skipped; the printed counts come from it.
            here.push_back (secondsOf ([&] { processor.importSampleFolder (temp.get(), added, skipped); }));
        }
        {
            AmbrelProcessor processor;
            auto& imports = processor.getContentImports();
            onWorker.push_back (secondsOf ([&] {
                imports.start<SampleFolderImport> (std::make_unique<SampleFolderImport> (processor, temp.get()), {});
                // The timed span covers starting the worker and turning the message loop until
                // imports no longer reports a running import.
                pumpMessagesUntil ([&imports] { return ! imports.isRunning(); }, 600000);
            }));
        }
    }
    std::printf ("Import Folder of %d samples by pitch (%d added, %d skipped), median of %d runs:\n", sampleCount, added,
                 skipped, runs);
    std::printf ("  on the calling thread (baseline): %.3f s\n", median (here));
    std::printf ("  on the import worker:             %.3f s (%.3f x the baseline)\n", median (onWorker),
                 median (onWorker) / median (here));
    return 0;
}
