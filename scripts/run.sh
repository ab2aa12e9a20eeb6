#!/usr/bin/env bash
# Installs what is missing, builds, and starts the standalone program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${AMBREL_BUILD_DIR:-$root/build}

"$root/scripts/setup.sh"
"$root/scripts/build.sh" --target Ambrel_Standalone
exec "$build_dir/Ambrel_artefacts/Release/Standalone/Ambrel" "$@"
