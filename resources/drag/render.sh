#!/usr/bin/env bash
# Re-draws the committed palette drag images.
# Usage: resources/drag/render.sh <build-dir>   (builds the velmora_renderdrag tool there)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
cmake --build "$build" --target velmora_renderdrag
tool="$build/velmora_renderdrag"
[ -x "$tool" ] || tool=$(find "$build" -name velmora_renderdrag -type f | head -n 1)
QT_QPA_PLATFORM=offscreen "$tool" "$here"
