#!/usr/bin/env bash
# Builds the tests and every program they start with AddressSanitizer + UndefinedBehaviorSanitizer
# (build-asan) and runs the whole suite; then builds them with ThreadSanitizer (build-tsan) and runs the
# tests that start threads. Both halves run whatever the first found, each ends with one summary line,
# and any report fails the run. Reports that lie wholly inside JUCE or the system's libraries are listed,
# with the reason, in scripts/sanitize-*.supp; our own code gets none. Too slow for CI on two cores:
# run it before closing work that touches threads, buffers or file parsing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${AMBREL_SANITIZE_JOBS:-4}

# The tests that start threads: the sample loader, the editor's and the restore's readers of shared
# state, controls following automation from another thread, state restores that rebuild the sampler,
# the wavetable bank read while it is rebuilt, everything that adds zones or restores presets, pack
# downloads, the AI request, the import worker and the panels that hear notes from the audio thread.
threaded_tests='SampleLoader|SharedStateReaders|AutomationFromAnotherThread|AmbrelProcessorState|AmbrelProcessorZones|HarmonicWavetableBank|AmbrelEditorPresetTest|PresetManager|PackDownload|ContentImports|ChildProcessRunner|AIPresetGenerator|AIStrip|SoundsPanel|DrumPanel|SamplerPanel|GeneratorDialog|FactoryInstall'

export CCACHE_BASEDIR=$root
export CCACHE_NOHASHDIR=1
# One test makes an allocation fail on purpose: the allocators must return null rather than abort.
export ASAN_OPTIONS="allocator_may_return_null=1:detect_leaks=1:suppressions=$root/scripts/sanitize-asan.supp"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitize-lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/scripts/sanitize-ubsan.supp"
export TSAN_OPTIONS="allocator_may_return_null=1:halt_on_error=0:second_deadlock_stack=1:suppressions=$root/scripts/sanitize-tsan.supp"

build()
{
    local folder=$1 flags="$2 -fno-omit-frame-pointer"
    shift 2
    # -O1 as the sanitizers advise: JUCE's modules at -O3 with instrumentation take an hour to build.
    # NDEBUG keeps JUCE's assertions out, as in the release build the suite normally runs against.
    cmake -S "$root" -B "$root/$folder" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" \
        -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
        -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" -DCMAKE_MODULE_LINKER_FLAGS="$flags" >/dev/null \
        && cmake --build "$root/$folder" --parallel "$jobs" --target "$@"
}

run()
{
    local folder=$1 selection=$2
    (cd "$root/$folder" && xvfb-run -a -s "-screen 0 1600x1200x24" \
        ctest --output-on-failure --timeout 1800 -j "$jobs" -R "$selection")
}

status=0
summaries=()

# One half: builds the programs its tests start, runs the tests and adds its line to the summary.
# A half that fails leaves the other to run; the script's status tells of both.
half()
{
    local name=$1 folder=$2 flags=$3 selection=$4
    shift 4
    if ! build "$folder" "$flags" "$@"; then
        summaries+=("$name: the build failed")
        status=1
        return
    fi
    local log=$root/$folder/sanitize.log ran=0
    run "$folder" "$selection" | tee "$log" || ran=$?
    local failed total
    read -r failed total < <(sed -n 's/.* \([0-9][0-9]*\) tests failed out of \([0-9][0-9]*\)$/\1 \2/p' "$log" | tail -n 1) || true
    if [ -z "${total:-}" ]; then
        summaries+=("$name: the tests did not run to the end")
        status=1
    elif [ "$failed" -gt 0 ] || [ "$ran" -ne 0 ]; then
        summaries+=("$name: $total tests, $failed failed")
        status=1
    else
        summaries+=("$name: $total tests, all passed")
    fi
}

# The whole suite, with every program it starts: the helper programs come with AmbrelTests, and the
# plug-in host tests and the standalone check need the deliverables (the test-name guard too, which
# fails on a program that is not built).
half "AddressSanitizer+UndefinedBehaviorSanitizer" build-asan "-fsanitize=address,undefined" '.' \
    AmbrelTests AmbrelVst3HostTests AmbrelGLibHostTests Ambrel_Standalone
half "ThreadSanitizer" build-tsan "-fsanitize=thread" "$threaded_tests" AmbrelTests

printf '%s\n' "${summaries[@]}"
exit "$status"
