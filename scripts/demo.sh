#!/usr/bin/env bash
# Builds the program and the server tool (nothing else), creates the demo
# server in ./data when it is not there yet, installs the printed forms in the
# working directory, and opens the purchase order window of the demo company.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh meridox meridox-server
[ -e data/VANTEL_CONFIG.db ] || ./build/src/meridox-server demo ./data
# The printed forms the demo's SystemForm rows name, in the working directory (kept when there).
./build/src/meridox-server forms . >/dev/null
exec ./build/src/meridox 2 1 DEMO 0 2 "$(date +%d/%m/%Y)"
