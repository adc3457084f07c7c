#!/usr/bin/env bash
# Builds the thread tests (and the C++ API's start) and the library under ThreadSanitizer in a build
# directory of their own (default: build-tsan beside the sources) and runs
# them; any report fails the run.
#
#   bash tests/tsan/run.sh [BUILD_DIR]
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$src/build-tsan}
# -O1 with line tables keeps the instrumented build quick and the reports
# readable.
cmake -S "$src" -B "$build" -G Ninja -DKELVO_SANITIZE=thread -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1"
# With the C++ API's start from several threads at once.
cmake --build "$build" --target kelvo_thread_tests kelvo_api_tests
TSAN_OPTIONS="halt_on_error=1 exitcode=66 ${TSAN_OPTIONS:-}" \
  ctest --test-dir "$build" -R '^(kelvo_thread_tests|kelvo_api_start)$' --output-on-failure
