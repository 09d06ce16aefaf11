#!/usr/bin/env bash
# Sets everything up and runs every test, in five parts, in this order:
#   compiled  the compiled tests of the simulated device and the SDK's utilities;
#   tsan      the same under ThreadSanitizer;
#   sdk       a module built against the simulated device installed as an SDK prefix;
#   python    the Python tests;
#   asan      against a build with AddressSanitizer and UndefinedBehaviorSanitizer, the Python tests
#             and all compiled tests again (the sensor wrapper's among them, built from the module's
#             objects).
# `--only PART[,PART...]` as the first argument runs only those parts, each with what it needs set
# up first (the names joined by commas alone; `--only` anywhere else is refused). Every other
# argument goes to pytest, in the parts that run it (python, asan). Bad arguments are refused
# before anything is set up or built.
# ZEL_SKIP_ASAN=1 leaves the asan part out.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
root=$PWD

all_parts=(compiled tsan sdk python asan)
usage() {
  echo "usage: bash scripts/test.sh [--only PART[,PART...]] [pytest arguments]; parts: ${all_parts[*]}" >&2
  exit 2
}
chosen=$(IFS=,; echo "${all_parts[*]}")
case "${1:-}" in
  --only) [ $# -ge 2 ] || usage; chosen=$2; shift 2 ;;
  --only=*) chosen=${1#--only=}; shift ;;
esac
for arg in "$@"; do
  case "$arg" in
    --only | --only=*)
      echo "test.sh: --only comes first, before the pytest arguments ($*)" >&2
      usage ;;
  esac
done
IFS=, read -r -a asked <<<"$chosen"
[ ${#asked[@]} -gt 0 ] || usage
# in_list WORD LIST...: whether WORD is one of the LIST, as a whole.
in_list() {
  local word=$1 item
  shift
  for item in "$@"; do [ "$item" = "$word" ] && return 0; done
  return 1
}
for part in "${asked[@]}"; do
  in_list "$part" "${all_parts[@]}" || { echo "test.sh: there is no part '$part'" >&2; usage; }
done
parts=()
for part in "${all_parts[@]}"; do
  if in_list "$part" "${asked[@]}" && ! { [ "$part" = asan ] && [ "${ZEL_SKIP_ASAN:-0}" = 1 ]; }; then
    parts+=("$part")
  fi
done
runs() { in_list "$1" "${parts[@]}"; }
[ ${#parts[@]} -gt 0 ] || { echo "test.sh: nothing to run (ZEL_SKIP_ASAN=1 leaves the asan part out)" >&2; exit 2; }
if [ $# -gt 0 ] && ! runs python && ! runs asan; then
  echo "test.sh: pytest arguments ($*) given, but neither the python part nor the asan part runs" >&2
  exit 2
fi

# Each section's title with the time taken so far, so that a slow step shows in CI's output.
section() { echo "== $1 ($SECONDS s in)"; }

# Every part uses the tools of .venv (CMake, Ninja, CTest, the interpreter).
bash scripts/setup.sh

cmake_bin=.venv/bin/cmake
# Builds the compiled tests into the folder $1 (further arguments: CMake options).
build_compiled_tests() {
  local folder=$1
  shift
  "$cmake_bin" -S . -B "$folder" -G Ninja -DZEL_BUILD_MODULE=OFF -DZEL_BUILD_CPP_TESTS=ON \
    -DCMAKE_MAKE_PROGRAM="$PWD/.venv/bin/ninja" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 "$@" >/dev/null
  "$cmake_bin" --build "$folder" -j "$jobs" >/dev/null
}
# Builds them as build_compiled_tests does and runs them.
compiled_tests() {
  build_compiled_tests "$@"
  (cd "$1" && "$root/.venv/bin/ctest" --output-on-failure -j "$jobs")
}

if runs compiled; then
  section "compiled tests"
  compiled_tests build/cpp
fi

if runs tsan; then
  section "compiled tests under ThreadSanitizer"
  # No suppressions: a report ends the program with a failure (the sanitizer's exit code 66).
  # Optimised a little, as ThreadSanitizer advises, with line tables alone.
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 compiled_tests build/cpp-tsan -DZEL_SANITIZE_THREAD=ON \
    "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1"
fi

if runs sdk; then
  section "module built against an installed SDK"
  # The simulated device of the compiled tests' build (built here if the compiled part did not),
  # installed as an SDK prefix; the module built against it (unoptimised, only to be loaded once)
  # into a directory of its own, so that .venv keeps the module under test.
  build_compiled_tests build/cpp
  sdk=$PWD/build/sdk-check
  rm -rf "$sdk/prefix" "$sdk/target"
  "$cmake_bin" --install build/cpp --prefix "$sdk/prefix" >/dev/null
  . scripts/pip_quiet.sh
  pip_quiet .venv/bin/python install -q --no-deps --no-build-isolation --target "$sdk/target" \
    -C build-dir="$sdk/build" -C cmake.build-type=Debug -C cmake.define.CMAKE_CXX_FLAGS_DEBUG=-O0 \
    -C cmake.define.ZEL_SDK_ROOT="$sdk/prefix" .
  .venv/bin/python tests/sdk_check.py "$sdk/target" "$sdk/prefix"
fi

if runs python; then
  section "Python tests"
  # The tests are spread over a worker process per core (pytest-xdist); each test stays on one worker.
  .venv/bin/python -m pytest -q -p no:cacheprovider -n "$jobs" tests "$@"
fi

if runs asan; then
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
section "passed: ${parts[*]}"
