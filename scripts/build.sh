#!/usr/bin/env bash
# Configures and builds everything (program, VST3 bundle, tests, benchmarks) into build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${AMBREL_BUILD_DIR:-$root/build}

# ccache keys on paths relative to the checkout, so clones and worktrees share one cache.
export CCACHE_BASEDIR=$root
export CCACHE_NOHASHDIR=1

cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)" "$@"
