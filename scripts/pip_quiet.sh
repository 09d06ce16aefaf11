# pip_quiet PYTHON ARGS...: pip of that interpreter, without the notices about package locations
# this machine does not have. Sourced by the other scripts.
pip_quiet() {
  local python=$1
  shift
  set +o pipefail
  "$python" -m pip "$@" 2>&1 | { grep -v '^WARNING: Location' || true; }
  local status=${PIPESTATUS[0]}
  set -o pipefail
  return "$status"
}
