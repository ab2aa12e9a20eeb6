// Real-time factor (audio seconds processed per CPU second) of the master effects chain with every
// stage on, stereo at 44.1 kHz in 512-sample blocks, and of each effect unit on its own.
#include "engine/processor/AmbrelProcessor.h"
#include "engine/effects/MasterEffects.h"
#include "support/SharedFixtures.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>


namespace
{
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 512;
    constexpr int secondsPerRun = 4;
    // Integer division truncates 176400 / 512 to 344 blocks, so each iteration processes 344 × 512
    // = 176128 samples, about 3.994 s of audio rather than a full 4 s.
    constexpr int blocksPerRun = (int) sampleRate * secondsPerRun / blockSize;

    // The fixed seed gives every benchmark and every run the same block of noise, peaking at ±0.3.
    juce::AudioBuffer<float> noise()
    {
        juce::Random random (7);
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int channel = 0; channel < 2; ++channel)
            for (int t = 0; t < blockSize; ++t)
                buffer.setSample (channel, t, 0.3f * (2.0f * random.nextFloat() - 1.0f));
        return buffer;
    }

    void reportRealtimeFactor (benchmark::State& state)
    {
        // The counter counts only the audio actually processed (blocksPerRun × blockSize, not
        // secondsPerRun). kIsRate then divides it by the measured time, which is wall time under
        // UseRealTime. So 3.994 s × 100 iterations finishing in 4 s reports a real-time factor of
        // about 99.9.
        state.counters["realtime_factor"] = benchmark::Counter (
            (double) blocksPerRun * blockSize / sampleRate * (double) state.iterations(), benchmark::Counter::kIsRate);
    }

    // Runs a unit's stereo process over fresh input, block by block.
    template <typename Process>
    void runBlocks (benchmark::State& state, Process&& process)
    {
        // Flushes denormals to zero for the whole timed loop, so the decaying tails of reverb and
        // resonators cannot fall into slow denormal arithmetic and skew the figures.
        juce::ScopedNoDenormals noDenormals;
        const auto input = noise();
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (auto _ : state)
        {
            for (int block = 0; block < blocksPerRun; ++block)
            {
                // Restoring the same noise before each block keeps a unit from processing its own
                // previous output. The copy is inside the timing, which BM_CopyOnly measures on
                // its own.
                buffer.makeCopyOf (input, true);
                process (buffer.getWritePointer (0), buffer.getWritePointer (1));
            }
            // Keeps the compiler from discarding the processed buffer and with it the work under
            // test.
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        reportRealtimeFactor (state);
    }

    void setParameter (AmbrelProcessor& processor, const char* id, float rawValue)
    {
        auto* parameter = processor.parameters.getParameter (id);
        // The parameter takes normalised values, so the plain value is mapped into 0..1 first. The
        // id must exist: a missing one gives a null parameter.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (rawValue));
    }

    void BM_WholeChainEveryStageOn (benchmark::State& state)
    {
        AmbrelProcessor processor;
        for (const auto& [id, value] : shared_fixtures::everyEffectStageOn())
            setParameter (processor, id, value);

        // MasterEffects is handed these atomics by reference. They are declared before it, so they
        // are destroyed after it.
        std::atomic<float> bright { 0.5f }, motion { 0.5f }, space { 0.5f }, presence { 0.5f };
        std::atomic<int> playingGateStep { -1 };
        MasterEffects effects (processor.parameters, { bright, motion, space, presence }, playingGateStep);
        // Must precede any process call, at the same rate, block size and channel count the loop
        // uses.
        effects.prepare (sampleRate, blockSize, 2);

        const HostTiming timing;
        runBlocks (state, [&] (float* left, float* right)
                   {
                       float* channels[] { left, right };
                       // Wraps the caller's two channel pointers without allocating, so the whole
                       // chain works in place on runBlocks' buffer.
                       juce::AudioBuffer<float> block (channels, 2, blockSize);
                       effects.process (block, timing);
                   });
    }

    void BM_ShimmerReverb (benchmark::State& state)
    {
        ShimmerReverb reverb;
        reverb.prepare (sampleRate);
        reverb.setSize (0.8f, 0.45f);
        reverb.setShimmerAmount (0.2f);
        runBlocks (state, [&] (float* left, float* right) { reverb.process (left, right, blockSize, 0.4f, 1.0f); });
    }

    void BM_BodyResonator (benchmark::State& state)
    {
        BodyResonator body;
        body.prepare (sampleRate);
        body.setAmount (0.7f);
        runBlocks (state, [&] (float* left, float* right) { body.process (left, right, blockSize); });
    }

    void BM_SympatheticStrings (benchmark::State& state)
    {
        SympatheticStrings strings;
        strings.prepare (sampleRate);
        strings.setAmount (0.7f);
        runBlocks (state, [&] (float* left, float* right) { strings.process (left, right, blockSize); });
    }

    void BM_LeslieRotor (benchmark::State& state)
    {
        LeslieRotor leslie;
        leslie.prepare (sampleRate);
        leslie.setMode (LeslieMode::Fast);
        runBlocks (state, [&] (float* left, float* right) { leslie.process (left, right, blockSize); });
    }

    // The input copy every run makes, for reading the unit figures against.
    void BM_CopyOnly (benchmark::State& state)
    {
        // Its time is the floor under every other figure; subtracting it leaves what the unit
        // itself costs.
        runBlocks (state, [] (float*, float*) {});
    }
}

// UseRealTime makes wall time the basis for timing and the rate counter. Five repetitions are run
// and only their aggregates are printed.
BENCHMARK (BM_WholeChainEveryStageOn)->Unit (benchmark::kMillisecond)->UseRealTime()->Repetitions (5)->ReportAggregatesOnly();
BENCHMARK (BM_ShimmerReverb)->Unit (benchmark::kMillisecond)->UseRealTime()->Repetitions (5)->ReportAggregatesOnly();
BENCHMARK (BM_BodyResonator)->Unit (benchmark::kMillisecond)->UseRealTime()->Repetitions (5)->ReportAggregatesOnly();
BENCHMARK (BM_SympatheticStrings)->Unit (benchmark::kMillisecond)->UseRealTime()->Repetitions (5)->ReportAggregatesOnly();
BENCHMARK (BM_LeslieRotor)->Unit (benchmark::kMillisecond)->UseRealTime()->Repetitions (5)->ReportAggregatesOnly();
BENCHMARK (BM_CopyOnly)->Unit (benchmark::kMillisecond)->UseRealTime()->Repetitions (5)->ReportAggregatesOnly();

int main (int argc, char** argv)
{
    // Both objects live until runRegisteredBenchmarks returns, so every processor the benchmarks
    // construct finds the framework set up.
    bench_support::ScratchDataHome scratch;
    juce::ScopedJuceInitialiser_GUI juce;
    return bench_support::runRegisteredBenchmarks (argc, argv);
}
