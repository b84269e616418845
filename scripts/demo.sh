#!/usr/bin/env bash
# Builds the program and the server tool (nothing else), creates the demo
# server in ./data when it is not there yet, installs the printed forms in the
# working directory, and opens the purchase order window of the demo company
# (or the window of the menu number given, e.g. 8001 for the requisition).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh meridox meridox-server
[ -e data/VANTEL_CONFIG.db ] || ./build/src/meridox-server demo ./data
# The printed forms the demo's SystemForm rows name, in the working directory (kept when there).
./build/src/meridox-server forms . >/dev/null
menu=${1:-2}
exec ./build/src/meridox "$menu" 1 DEMO 0 "$menu" "$(date +%d/%m/%Y)"
