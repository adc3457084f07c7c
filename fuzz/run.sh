#!/usr/bin/env bash
# Builds the fuzzers in BUILD_DIR (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer), runs the converter fuzzer for SECONDS and each
# service fuzzer for SERVICE_SECONDS, each over a copy of its seed corpus,
# so the committed corpora never grow. Inputs that fail are kept in
# BUILD_DIR/fuzz-artifacts/.
#
#   fuzz/run.sh BUILD_DIR [SECONDS] [SERVICE_SECONDS]
#     (defaults 60 and 10; JOBS sets ninja -j; KELVO_WERROR=ON makes warnings
#     errors, as CI does)
set -euo pipefail

build=${1:?usage: fuzz/run.sh BUILD_DIR [SECONDS]}
seconds=${2:-60}
service_seconds=${3:-10}
src=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-$(nproc)}

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DKELVO_SANITIZE=address,undefined -DKELVO_BUILD_FUZZ=ON -DKELVO_BUILD_TESTS=OFF \
    -DKELVO_WERROR="${KELVO_WERROR:-OFF}"
fi
# Only the fuzzers: the rest of the tree is not built for fuzzing.
ninja -C "$build" -j"$jobs" kelvo_fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$build/fuzz-artifacts"
cp "$src"/fuzz/corpus/* "$work/corpus/"

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
"$build/fuzz/kelvo_fuzz_converters" \
  -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/" \
  "$work/corpus"

# The service fuzzers, one after another, over their seeds in fuzz/seeds/.
for target in properties escape charset_lookup text_to_sub_uri scriptable input_stream api iconv; do
  mkdir -p "$work/$target"
  cp "$src/fuzz/seeds/$target"/* "$work/$target/"
  "$build/fuzz/kelvo_fuzz_$target" \
    -max_total_time="$service_seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/$target-" \
    "$work/$target"
done
