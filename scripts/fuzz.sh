#!/usr/bin/env bash
# Builds the libFuzzer harnesses of tests/fuzz with clang (build-fuzz/, -fsanitize=fuzzer,address,undefined),
# seeds each corpus from the files the tests write, and runs every harness (or those named) for the given
# seconds, at most AMBREL_FUZZ_JOBS jobs at once (all cores unless set). Ends non-zero on any crash, hang,
# leak or out-of-memory; the input that caused it is in build-fuzz/artifacts/<harness>/. Not part of CI:
# run it on changes to a reader of outside bytes.
#
#   scripts/fuzz.sh [seconds per harness] [harness...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift $(( $# > 0 ? 1 : 0 ))
build_dir=$root/build-fuzz
jobs=${AMBREL_FUZZ_JOBS:-$(nproc)}
[ "$jobs" -ge 1 ] || { echo "AMBREL_FUZZ_JOBS must be at least 1"; exit 2; }

"$root/scripts/setup.sh"
fuzz_packages=(clang libclang-rt-14-dev)
for p in "${fuzz_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" && continue
  sudo_cmd=(); [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${fuzz_packages[@]}" >/dev/null
  break
done

export CCACHE_BASEDIR=$root
export CCACHE_NOHASHDIR=1
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer"
# -O1 as the sanitizers advise; NDEBUG keeps JUCE's assertions out, as in the release build.
cmake -S "$root" -B "$build_dir" -DAMBREL_BUILD_TESTS=OFF -DAMBREL_BUILD_FUZZERS=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build_dir" --parallel "$jobs" --target AmbrelFuzzers

harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  for source in "$root"/tests/fuzz/*Fuzzer.cpp; do harnesses+=("$(basename "$source" .cpp)"); done
fi

export ASAN_OPTIONS="allocator_may_return_null=1:detect_leaks=1:suppressions=$root/scripts/sanitize-asan.supp"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitize-lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/scripts/sanitize-ubsan.supp"

# At most $jobs fuzzing jobs run at once. With more harnesses than jobs the harnesses take turns, each
# turn as many as there are jobs (the last fewer), and the jobs of a turn are shared out among its
# harnesses; every harness runs for the given seconds.
turns=$(( (${#harnesses[@]} + jobs - 1) / jobs ))
per_turn=$(( (${#harnesses[@]} + turns - 1) / turns ))
echo "fuzzing ${#harnesses[@]} harnesses for $seconds s each, $jobs jobs at once, in $turns turns; logs in $build_dir/<harness>.log"
failed=()
for (( turn = 0; turn < turns; ++turn )); do
  in_turn=("${harnesses[@]:turn * per_turn:per_turn}")
  per_harness=$(( jobs / ${#in_turn[@]} ))
  echo "turn $(( turn + 1 )) of $turns: ${in_turn[*]}, $per_harness jobs each"
  pids=()
  for harness in "${in_turn[@]}"; do
    program=$build_dir/tests/fuzz/$harness
    corpus=$build_dir/corpus/$harness
    artifacts=$build_dir/artifacts/$harness/
    mkdir -p "$corpus" "$artifacts"
    # With -fork a job that crashes as the time runs out leaves its input here and the run still ends 0.
    : >"$artifacts/.this-run"
    AMBREL_FUZZ_SEEDS=$corpus "$program"
    # Each harness runs in a folder of its own: the code under test may write beside the working folder.
    (cd "$artifacts" && exec "$program" "$corpus" -fork="$per_harness" -max_total_time="$seconds" \
        -rss_limit_mb=2048 -timeout=10 -artifact_prefix="$artifacts" -print_final_stats=1) \
        >"$build_dir/$harness.log" 2>&1 &
    pids+=($!)
  done

  for i in "${!in_turn[@]}"; do
    harness=${in_turn[$i]}
    artifacts=$build_dir/artifacts/$harness
    if ! wait "${pids[$i]}" || [ -n "$(find "$artifacts" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) \
        -newer "$artifacts/.this-run")" ]; then
      failed+=("$harness")
    fi
    echo "== $harness"
    # Fork mode's last progress line counts the executions of all jobs.
    grep -E '^#[0-9]+: cov' "$build_dir/$harness.log" | tail -n 1 || true
    grep -E '^(==[0-9]+==ERROR|SUMMARY)' "$build_dir/$harness.log" | tail -n 2 || true
  done
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]} (inputs in $build_dir/artifacts/)"
  exit 1
fi
echo "fuzzing: no findings"
