#!/usr/bin/env bash
# Installs what is missing, builds, puts the shipped database beside the
# program when it is missing, and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
source scripts/ccache-env.sh
cmake -S . -B build -G Ninja -DQY_BENCH=OFF >/dev/null
cmake --build build --target qymobile shipped
exec build/bin/qymobile "$@"
