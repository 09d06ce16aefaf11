#!/usr/bin/env bash
# Sets everything up and runs every test: the compiled tests of the simulated device and the SDK's
# utilities (once as they are, once under ThreadSanitizer), a module built against the simulated
# device installed as an SDK prefix, the Python tests, and, against a build with AddressSanitizer
# and UndefinedBehaviorSanitizer, the Python tests and all compiled tests again (the sensor
# wrapper's among them, built from the module's objects; ZEL_SKIP_ASAN=1 leaves this part out).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
root=$PWD

# Each section's title with the time taken so far, so that a slow step shows in CI's output.
section() { echo "== $1 ($SECONDS s in)"; }

bash scripts/setup.sh

cmake_bin=.venv/bin/cmake
# Builds the compiled tests into the folder $1 (further arguments: CMake options) and runs them.
compiled_tests() {
  local folder=$1
  shift
  "$cmake_bin" -S . -B "$folder" -G Ninja -DZEL_BUILD_MODULE=OFF -DZEL_BUILD_CPP_TESTS=ON \
    -DCMAKE_MAKE_PROGRAM="$PWD/.venv/bin/ninja" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 "$@" >/dev/null
  "$cmake_bin" --build "$folder" -j "$jobs" >/dev/null
  (cd "$folder" && "$root/.venv/bin/ctest" --output-on-failure -j "$jobs")
}

section "compiled tests"
compiled_tests build/cpp

section "compiled tests under ThreadSanitizer"
# No suppressions: a report ends the program with a failure (the sanitizer's exit code 66).
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 compiled_tests build/cpp-tsan -DZEL_SANITIZE_THREAD=ON

section "module built against an installed SDK"
# The simulated device of the compiled tests' build, installed as an SDK prefix; the module built
# against it (unoptimised, only to be loaded once) into a directory of its own, so that .venv
# keeps the module under test.
sdk=$PWD/build/sdk-check
rm -rf "$sdk/prefix" "$sdk/target"
"$cmake_bin" --install build/cpp --prefix "$sdk/prefix" >/dev/null
. scripts/pip_quiet.sh
pip_quiet .venv/bin/python install -q --no-deps --no-build-isolation --target "$sdk/target" \
  -C build-dir="$sdk/build" -C cmake.build-type=Debug -C cmake.define.CMAKE_CXX_FLAGS_DEBUG=-O0 \
  -C cmake.define.ZEL_SDK_ROOT="$sdk/prefix" .
.venv/bin/python tests/sdk_check.py "$sdk/target" "$sdk/prefix"

section "Python tests"
# The tests are spread over a worker process per core (pytest-xdist); each test stays on one worker.
.venv/bin/python -m pytest -q -p no:cacheprovider -n "$jobs" tests "$@"

if [ "${ZEL_SKIP_ASAN:-0}" != 1 ]; then
  section "module and compiled tests built with AddressSanitizer and UndefinedBehaviorSanitizer"
  bash scripts/setup.sh --asan
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:halt_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

  section "compiled tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  (cd build/asan && "$root/.venv/bin/ctest" --output-on-failure -j "$jobs")

  section "Python tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  asan=$(g++ -print-file-name=libasan.so)
  ubsan=$(g++ -print-file-name=libubsan.so)
  LD_PRELOAD="$asan:$ubsan" ZEL_UNDER_ASAN=1 PYTHONMALLOC=malloc \
    .venv-asan/bin/python -m pytest -q -p no:cacheprovider -n "$jobs" tests "$@"
fi
section "all passed"
