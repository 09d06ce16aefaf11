#!/usr/bin/env bash
# Sets up everything the project needs on a fresh machine and installs the module into a
# Python 3.10 virtual environment.
#   scripts/setup.sh            -> .venv       (normal build)
#   scripts/setup.sh --asan     -> .venv-asan  (AddressSanitizer + UndefinedBehaviorSanitizer build,
#                                                with the compiled tests built beside the module)
set -euo pipefail
cd "$(dirname "$0")/.."

venv=.venv
builddir=build/release
extra=()
if [ "${1:-}" = "--asan" ]; then
  venv=.venv-asan
  builddir=build/asan
  # Not optimised, with line tables alone: what the sanitizers' reports need, built in about half
  # the time of an optimised build.
  extra=(-C cmake.define.ZEL_SANITIZE=ON -C cmake.define.ZEL_BUILD_CPP_TESTS=ON
         -C cmake.build-type=Debug -C "cmake.define.CMAKE_CXX_FLAGS_DEBUG=-O0 -g1")
fi

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

# System packages: a C++ compiler and libtiff's development files.
need=()
command -v g++ >/dev/null 2>&1 || need+=(g++)
[ -f /usr/include/tiffio.h ] || [ -f /usr/include/x86_64-linux-gnu/tiffio.h ] || need+=(libtiff-dev)
command -v pkg-config >/dev/null 2>&1 || need+=(pkg-config)
if [ ${#need[@]} -gt 0 ]; then
  echo "setup: installing ${need[*]}"
  as_root apt-get update -qq
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq "${need[@]}" >/dev/null
fi

# Python 3.10: pyenv's, or one on the PATH.
find_python310() {
  local candidates=()
  if command -v pyenv >/dev/null 2>&1; then
    local root; root=$(pyenv root)
    candidates+=("$root"/versions/3.10*/bin/python3.10)
  fi
  candidates+=("$HOME"/.pyenv/versions/3.10*/bin/python3.10 /usr/local/bin/python3.10 /usr/bin/python3.10)
  for p in "${candidates[@]}"; do
    [ -x "$p" ] && { echo "$p"; return 0; }
  done
  command -v python3.10 2>/dev/null && return 0
  return 1
}
if [ ! -x "$venv/bin/python" ]; then
  py=$(find_python310) || {
    if command -v pyenv >/dev/null 2>&1; then
      echo "setup: installing Python 3.10 with pyenv"
      pyenv install -s 3.10
      py=$(find_python310)
    else
      echo "setup: Python 3.10 is needed (pyenv install 3.10)" >&2
      exit 1
    fi
  }
  "$py" -m venv "$venv"
fi

. scripts/pip_quiet.sh
pip_quiet "$venv/bin/python" install -q --upgrade pip
pip_quiet "$venv/bin/python" install -q -r requirements-dev.txt
pip_quiet "$venv/bin/python" install -q --no-build-isolation -C build-dir="$builddir" "${extra[@]}" .
