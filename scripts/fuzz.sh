#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz/) and runs each for SECONDS seconds
# (default 60) on a working corpus seeded from tests/data and models/. Exits non-zero on any
# finding; the crashing input is left in build-fuzz/findings/.
#   bash scripts/fuzz.sh            # as CI runs it
#   bash scripts/fuzz.sh 3600       # an hour per target; the corpus grows across runs
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=$(nproc)

# Under CI a clang warning fails the run, as a GCC one does in the main build.
werror=OFF
[ "${CI:-}" = true ] && werror=ON
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_WERROR=$werror \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DVELMORA_FUZZ=ON -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCH=OFF
cmake --build build-fuzz -j "$jobs" --target velmora_fuzz_model velmora_fuzz_xml

mkdir -p build-fuzz/findings
status=0
for target in velmora_fuzz_model velmora_fuzz_xml; do
    corpus=build-fuzz/corpus/$target
    mkdir -p "$corpus"
    echo "== $target: $seconds s"
    # Qt keeps its caches (fonts, styles) until exit: leaks are checked by the sanitizer
    # builds of the test suites instead.
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        build-fuzz/bin/$target -max_total_time="$seconds" -print_final_stats=1 \
            -dict=tests/fuzz/velmora.dict -artifact_prefix=build-fuzz/findings/$target- \
            "$corpus" tests/data models || status=1
done
exit $status
