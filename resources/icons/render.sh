#!/usr/bin/env bash
# Re-renders the committed icon PNGs from the drawings in src/.
# Usage: resources/icons/render.sh <build-dir>   (builds the velmora_rendericons tool there)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
cmake --build "$build" --target velmora_rendericons
tool="$build/velmora_rendericons"
[ -x "$tool" ] || tool=$(find "$build" -name velmora_rendericons -type f | head -n 1)
export QT_QPA_PLATFORM=offscreen

for name in show_hide_grid snap_grid zoom_in zoom_out zoom_reset; do
    "$tool" "$here/src/$name.svg" 16 "$here/$name.png"
    "$tool" "$here/src/$name.svg" 32 "$here/$name@2x.png"
done

"$tool" "$here/src/velmora.svg" 256 "$here/velmora.png"
for size in 16 32 48 64 128 256; do
    mkdir -p "$here/hicolor/${size}x${size}"
    "$tool" "$here/src/velmora.svg" "$size" "$here/hicolor/${size}x${size}/velmora.png"
done
