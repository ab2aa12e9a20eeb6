// Measures how long a host's message loop is held while its instruments are automated with their
// editors open: the built VST3 bundle is loaded as a host loads it (1, 4 and 8 instances, each with its
// editor open in a window), an audio thread renders them all in real time with notes playing, and one
// thread per instance moves a random parameter to a random value about 390 times a second (dense
// automation, reaching the instrument through its process calls and the host's own updates of the edit
// controller). The host's message thread runs its loop meanwhile; the figure is the longest single turn
// of that loop, in which the host takes no input and draws nothing. The reference is one instance
// under the same automation with no editor open. The automation either reaches every parameter, the
// engine mode included (each editor then switches pages about twice a second), or every parameter but
// the mode, as dense automation in a song does: continuous controls moving under a fixed engine.
// A third case delivers the automation on the host's message thread, as hosts built on the framework
// do (they hand the edit controller each change on their UI thread, where the instrument shows it at
// once): a timer of the host sets each instance's changes as they fall due, 400 a second on every
// parameter but the mode, and the mode itself 20 times a second.
//
// AMBREL_BENCH_VST3 names another bundle to measure (an older build, for a before-and-after figure).
// A turn that runs past stallCapSeconds pauses the automation so the loop can come back; that run's
// figure is then at least the cap. Run under a display (xvfb-run).
#include <juce_audio_processors/juce_audio_processors.h>

#include "bench/BenchSupport.h"
#include "support/XErrorTolerance.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace juce
{
    // The framework's own step of its dispatch loop (defined in its native messaging code).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    using Clock = std::chrono::steady_clock;

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    constexpr double changesPerSecond = 390.0;
    constexpr double runSeconds = 10.0;
    constexpr double settleSeconds = 1.0;
    constexpr double stallCapSeconds = 20.0;
    constexpr double messageThreadChangesPerSecond = 400.0;
    constexpr double modeChangesPerSecond = 20.0;
    constexpr int deliveryTimerMs = 5;

    juce::File bundle()
    {
        const auto chosen = juce::SystemStats::getEnvironmentVariable ("AMBREL_BENCH_VST3", {});
        return juce::File (chosen.isNotEmpty() ? chosen : juce::String (AMBREL_VST3_BUNDLE));
    }

    std::unique_ptr<juce::AudioPluginInstance> loadInstrument()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> descriptions;
        format.findAllTypesForFile (descriptions, bundle().getFullPathName());
        if (descriptions.isEmpty())
            return {};
        juce::String error;
        auto plugin = format.createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);
        if (plugin != nullptr)
        {
            plugin->enableAllBuses();
            plugin->prepareToPlay (sampleRate, blockSize);
        }
        return plugin;
    }

    // The host's message loop, turn by turn, keeping the longest turn. A watchdog pauses the
    // automation when a turn runs past the cap, so that even a loop that never catches up returns.
    class MessageLoopWatch
    {
    public:
        explicit MessageLoopWatch (std::atomic<bool>& automationPaused) : paused (automationPaused) {}

        double runFor (double seconds)
        {
            std::atomic<bool> watching { true };
            std::thread watchdog ([&] {
                while (watching.load())
                {
                    const auto started = turnStarted.load();
                    if (started != 0 && nowNs() - started > (juce::int64) (stallCapSeconds * 1.0e9))
                        paused = true;
                    std::this_thread::sleep_for (std::chrono::milliseconds (50));
                }
            });

            double longest = 0.0;
            const auto end = Clock::now() + std::chrono::duration<double> (seconds);
            while (Clock::now() < end && ! paused.load())
            {
                const auto start = nowNs();
                turnStarted = start;
                const bool dispatched = juce::dispatchNextMessageOnSystemQueue (true);
                turnStarted = 0;
                longest = std::max (longest, (double) (nowNs() - start) * 1.0e-9);
                if (! dispatched)
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
            watching = false;
            watchdog.join();
            return longest;
        }

    private:
        static juce::int64 nowNs()
        {
            return std::chrono::duration_cast<std::chrono::nanoseconds> (Clock::now().time_since_epoch()).count();
        }

        std::atomic<bool>& paused;
        std::atomic<juce::int64> turnStarted { 0 };
    };

    // Renders every instance block by block at the pace of real time, a chord changing every second.
    void renderInRealTime (std::vector<std::unique_ptr<juce::AudioPluginInstance>>& instruments,
                           const std::atomic<bool>& running)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto blockTime = std::chrono::duration<double> (blockSize / sampleRate);
        auto next = Clock::now();
        for (int block = 0; running.load(); ++block)
        {
            constexpr int blocksPerChord = (int) (sampleRate / blockSize);
            midi.clear();
            if (block % blocksPerChord == 0)
                for (int note : { 48, 55, 60, 64 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, note + (block / blocksPerChord) % 5, (juce::uint8) 100), 0);
            if (block % blocksPerChord == blocksPerChord - 1)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
            for (auto& instrument : instruments)
            {
                buffer.clear();
                juce::MidiBuffer copy (midi);
                instrument->processBlock (buffer, copy);
            }
            next += std::chrono::duration_cast<Clock::duration> (blockTime);
            std::this_thread::sleep_until (next);
        }
    }

    bool isModeParameter (juce::AudioProcessorParameter& parameter) { return parameter.getName (64) == "Mode"; }

    // Every parameter from threads of the host, every parameter but the mode from them, or (as
    // MessageThreadAutomation delivers it) from the host's message thread.
    enum class Automation { everyParameter, modeFixed, onMessageThread };

    juce::Array<juce::AudioProcessorParameter*> automatedParameters (juce::AudioPluginInstance& instrument,
                                                                     Automation automation)
    {
        juce::Array<juce::AudioProcessorParameter*> chosen;
        for (auto* parameter : instrument.getParameters())
            if (automation == Automation::everyParameter || ! isModeParameter (*parameter))
                chosen.add (parameter);
        return chosen;
    }

    void automate (juce::AudioPluginInstance& instrument, Automation automation, int seed,
                   const std::atomic<bool>& running, const std::atomic<bool>& paused)
    {
        juce::Random random (seed);
        const auto parameters = automatedParameters (instrument, automation);
        const auto interval = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (1.0 / changesPerSecond));
        auto next = Clock::now();
        while (running.load())
        {
            if (! paused.load())
                parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (random.nextFloat());
            next += interval;
            std::this_thread::sleep_until (next);
        }
    }

    // The host's UI thread automating its instances: each tick of a timer on the message thread sets
    // the changes that fell due since the last one, each instance's own stream of random parameters
    // and random modes.
    class MessageThreadAutomation : private juce::Timer
    {
    public:
        MessageThreadAutomation (std::vector<std::unique_ptr<juce::AudioPluginInstance>>& instrumentsToAutomate,
                                 const std::atomic<bool>& automationPaused)
            : paused (automationPaused)
        {
            for (size_t i = 0; i < instrumentsToAutomate.size(); ++i)
            {
                Stream stream { juce::Random (2000 + (int) i), {}, nullptr, 0, 0 };
                for (auto* parameter : instrumentsToAutomate[i]->getParameters())
                    if (isModeParameter (*parameter))
                        stream.mode = parameter;
                    else
                        stream.parameters.add (parameter);
                streams.push_back (stream);
            }
            started = Clock::now();
            startTimer (deliveryTimerMs);
        }

        ~MessageThreadAutomation() override { stopTimer(); }

    private:
        struct Stream
        {
            juce::Random random;
            juce::Array<juce::AudioProcessorParameter*> parameters;
            juce::AudioProcessorParameter* mode;
            juce::int64 changesSent, modesSent;
        };

        void timerCallback() override
        {
            const double elapsed = std::chrono::duration<double> (Clock::now() - started).count();
            const auto changesDue = (juce::int64) (elapsed * messageThreadChangesPerSecond);
            const auto modesDue = (juce::int64) (elapsed * modeChangesPerSecond);
            for (auto& stream : streams)
            {
                // While the loop is paused for a stall, what fell due is dropped rather than sent late.
                if (paused.load())
                {
                    stream.changesSent = changesDue;
                    stream.modesSent = modesDue;
                    continue;
                }
                for (; stream.changesSent < changesDue; ++stream.changesSent)
                    stream.parameters[stream.random.nextInt (stream.parameters.size())]->setValueNotifyingHost (
                        stream.random.nextFloat());
                for (; stream.modesSent < modesDue && stream.mode != nullptr; ++stream.modesSent)
                    stream.mode->setValueNotifyingHost (stream.random.nextFloat());
            }
        }

        const std::atomic<bool>& paused;
        std::vector<Stream> streams;
        Clock::time_point started;
    };

    void runAutomation (benchmark::State& state, int numInstruments, bool withEditors, Automation automation)
    {
        std::vector<std::unique_ptr<juce::AudioPluginInstance>> instruments;
        for (int i = 0; i < numInstruments; ++i)
            if (auto instrument = loadInstrument())
                instruments.push_back (std::move (instrument));
        if ((int) instruments.size() != numInstruments)
        {
            state.SkipWithError ("the VST3 bundle did not load");
            return;
        }

        std::vector<std::unique_ptr<juce::AudioProcessorEditor>> editors;
        if (withEditors)
            for (auto& instrument : instruments)
            {
                editors.emplace_back (instrument->createEditorIfNeeded());
                editors.back()->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
                editors.back()->setVisible (true);
            }

        std::atomic<bool> paused { false };
        MessageLoopWatch loop (paused);
        loop.runFor (settleSeconds);

        std::atomic<bool> running { true };
        std::thread audio ([&] { renderInRealTime (instruments, running); });
        std::vector<std::thread> automationThreads;
        std::unique_ptr<MessageThreadAutomation> messageThreadAutomation;
        if (automation == Automation::onMessageThread)
            messageThreadAutomation = std::make_unique<MessageThreadAutomation> (instruments, paused);
        else
            for (int i = 0; i < numInstruments; ++i)
                automationThreads.emplace_back ([&, i] { automate (*instruments[(size_t) i], automation, 1000 + i, running, paused); });

        for (auto _ : state)
        {
            const double longest = loop.runFor (runSeconds);
            state.SetIterationTime (runSeconds);
            state.counters["longest_stall_ms"] = longest * 1000.0;
            state.counters["capped"] = paused.load() ? 1.0 : 0.0;
        }

        running = false;
        messageThreadAutomation.reset();
        for (auto& thread : automationThreads)
            thread.join();
        audio.join();
        paused = false;
        loop.runFor (settleSeconds);
        editors.clear();
        for (auto& instrument : instruments)
            instrument->releaseResources();
        instruments.clear();
        loop.runFor (settleSeconds);
    }

    void BM_OneInstrumentWithoutEditor (benchmark::State& state) { runAutomation (state, 1, false, Automation::everyParameter); }
    void BM_Editors (benchmark::State& state) { runAutomation (state, (int) state.range (0), true, Automation::everyParameter); }
    void BM_EditorsModeFixed (benchmark::State& state) { runAutomation (state, (int) state.range (0), true, Automation::modeFixed); }
    void BM_EditorsOnMessageThread (benchmark::State& state)
    {
        runAutomation (state, (int) state.range (0), true, Automation::onMessageThread);
    }
}

BENCHMARK (BM_OneInstrumentWithoutEditor)->UseManualTime()->Iterations (1)->Repetitions (3)->ReportAggregatesOnly();
BENCHMARK (BM_Editors)->Arg (1)->Arg (4)->Arg (8)->UseManualTime()->Iterations (1)->Repetitions (3)->ReportAggregatesOnly();
BENCHMARK (BM_EditorsModeFixed)->Arg (1)->Arg (4)->Arg (8)->UseManualTime()->Iterations (1)->Repetitions (3)->ReportAggregatesOnly();
BENCHMARK (BM_EditorsOnMessageThread)->Arg (1)->Arg (4)->Arg (8)->UseManualTime()->Iterations (1)->Repetitions (3)->ReportAggregatesOnly();

int main (int argc, char** argv)
{
    tolerateXErrors();
    bench_support::ScratchDataHome scratch;
    juce::ScopedJuceInitialiser_GUI juce;
    return bench_support::runRegisteredBenchmarks (argc, argv);
}
