#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <functional>

// The entry points libFuzzer calls, which every harness defines.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

namespace fuzzing
{
    using SeedWriter = std::function<void (const juce::File& corpus)>;

    // Called from a harness's LLVMFuzzerInitialize. When scripts/fuzz.sh asks for seeds (the variable
    // AMBREL_FUZZ_SEEDS names the corpus folder), the writer fills that folder with the files the tests
    // write and the program ends; otherwise nothing happens and fuzzing starts. Seeds are made, never
    // kept in the repository.
    void writeSeedsWhenAsked (const SeedWriter& writer);

    // A seed from text, for the formats that are text.
    void writeSeed (const juce::File& corpus, const juce::String& name, const juce::String& text);
}
