#!/usr/bin/env bash
# Builds Velmora and starts the editor; any arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
exec build/bin/velmora "$@"
