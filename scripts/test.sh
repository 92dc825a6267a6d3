#!/usr/bin/env bash
# Builds Velmora and runs every test suite, then every suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then each fuzz target for 60 seconds. An include or a call from a
# lower folder to a higher one fails the run, and under CI (CI=true) so does a compiler warning.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh

jobs=$(nproc)
# Compiler cache keys relative to the checkout, so every clone of the project shares them.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

# An include from a lower folder to a higher one fails the run.
python3 scripts/folder-deps.py

# In CI a compiler warning fails the main build; a local build only shows it.
werror=OFF
[ "${CI:-}" = true ] && werror=ON
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_WERROR=$werror
cmake --build build -j "$jobs"
# Each folder's library links only the folders below it; compiled code calling up the order fails.
python3 scripts/link-deps.py build
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DVELMORA_SANITIZE=ON -DVELMORA_LIBRARY_ONLY=ON -DVELMORA_BUILD_BENCH=OFF
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

# Every Qt suite again under the sanitizers, with the application: a test that only shows that
# nothing crashed (a model torn down while a flow is drawn, the reader fed mutated files, plugin
# windows freed from both sides, a selection removed while it is held) proves something only
# here. The library ran above without any suppression. Qt WebEngine's own Chromium code trips
# ASan's new/delete size check and keeps caches until exit; those are switched off or
# suppressed, nothing more.
cmake -S . -B build-sanitize-app -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DVELMORA_SANITIZE=ON -DVELMORA_BUILD_BENCH=OFF
cmake --build build-sanitize-app -j "$jobs"
# Whole stacks (Qt's own frames carry no frame pointers): the suppressions name Qt functions.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:new_delete_type_mismatch=0:fast_unwind_on_malloc=0 \
LSAN_OPTIONS=suppressions=$PWD/scripts/lsan-qt.supp \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-sanitize-app -LE library --output-on-failure -j "$jobs"

# The reader and the XML helpers under libFuzzer (clang, its own build folder); a finding fails.
bash scripts/fuzz.sh 60
