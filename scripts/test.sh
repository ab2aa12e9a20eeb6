#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (display tests under a virtual X server).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${AMBREL_BUILD_DIR:-$root/build}

"$root/scripts/setup.sh"
"$root/scripts/build.sh"
cd "$build_dir"
xvfb-run -a -s "-screen 0 1600x1200x24" ctest --output-on-failure --timeout 600 -j "$(nproc)"
