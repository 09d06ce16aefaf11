#!/usr/bin/env bash
# Sets everything up and runs a short demo on the simulated device.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
.venv/bin/python demo.py
