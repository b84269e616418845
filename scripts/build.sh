#!/usr/bin/env bash
# Configures and builds Meridox into ./build (set-up included).
#   build.sh                 everything: the program, the server tool, tests and benchmarks
#   build.sh TARGET...       only those targets (e.g. meridox meridox-server)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build build -j"$(nproc)" "${targets[@]}"
