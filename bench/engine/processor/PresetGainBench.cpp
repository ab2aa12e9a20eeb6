// Times one preset loudness measurement (a held chord rendered for half a second at 44.1 kHz on four
// voices), for the default patch and for the heaviest synth patch: the organ on both oscillators with
// seven unison voices. The factory install measures 200 presets at first start, so the figure times
// 200 is what that start waits for. Also times the step that applies an AI reply on the message
// thread, whose measurement tells a silent patch: for a reply that sounds, and for one that is silent
// and gives the sound back. Figures are medians over repetitions.
#include "engine/processor/AmbrelProcessor.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>


namespace
{
    AmbrelProcessor* benchProcessor = nullptr;

    void setParameter (const char* id, float plainValue)
    {
        auto* parameter = benchProcessor->parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    void resetParameters()
    {
        for (auto* parameter : benchProcessor->getParameters())
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
    }

    void measure (benchmark::State& state)
    {
        benchProcessor->setRandomSeeds (1);
        for (auto _ : state)
            benchmark::DoNotOptimize (benchProcessor->measurePresetGain());
    }

    void BM_MeasureDefaultPatch (benchmark::State& state)
    {
        resetParameters();
        measure (state);
    }

    void BM_MeasureOrganBothUnison7 (benchmark::State& state)
    {
        resetParameters();
        setParameter ("OSC_WAVEFORM", (float) OscWaveform::Organ);
        setParameter ("OSC2_WAVEFORM", (float) OscWaveform::Organ);
        setParameter ("OSC_MIX", 0.5f);
        setParameter ("UNISON_VOICES", 6.0f);
        setParameter ("UNISON_SPREAD", 0.5f);
        measure (state);
    }

    void applyReply (benchmark::State& state, const char* replyText)
    {
        const auto reply = juce::JSON::parse (replyText);
        benchProcessor->setRandomSeeds (1);
        for (auto _ : state)
        {
            resetParameters();
            benchmark::DoNotOptimize (benchProcessor->aiGenerator.applyAIPreset (reply).success);
        }
    }

    void BM_ApplyAudibleAIReply (benchmark::State& state)
    {
        applyReply (state, R"({"OSC_WAVEFORM": 1, "FILTER_CUTOFF": 2000, "UNISON_VOICES": 3, "REVERB_MIX": 0.3})");
    }

    void BM_ApplySilentAIReplyAndGiveTheSoundBack (benchmark::State& state)
    {
        applyReply (state, R"({"OSC_WAVEFORM": 1, "FILTER_CUTOFF": 2.5, "ATTACK": 500, "SUSTAIN": 70})");
    }
}

BENCHMARK (BM_MeasureDefaultPatch)->Unit (benchmark::kMillisecond)->Repetitions (7)->ReportAggregatesOnly();
BENCHMARK (BM_MeasureOrganBothUnison7)->Unit (benchmark::kMillisecond)->Repetitions (7)->ReportAggregatesOnly();
BENCHMARK (BM_ApplyAudibleAIReply)->Unit (benchmark::kMillisecond)->Repetitions (7)->ReportAggregatesOnly();
BENCHMARK (BM_ApplySilentAIReplyAndGiveTheSoundBack)->Unit (benchmark::kMillisecond)->Repetitions (7)->ReportAggregatesOnly();

int main (int argc, char** argv)
{
    bench_support::ScratchDataHome scratch;
    juce::ScopedJuceInitialiser_GUI juce;
    AmbrelProcessor instance;
    benchProcessor = &instance;
    const auto result = bench_support::runRegisteredBenchmarks (argc, argv);
    benchProcessor = nullptr;
    return result;
}
