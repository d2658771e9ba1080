#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test: first the
# normal build (model, photo, platform and window tests), then the model,
# photo and platform tests again in a build with address and UB sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
JOBS=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$JOBS"
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$JOBS" --timeout 600)

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELTRANO_SANITIZE=ON \
  -DVELTRANO_BUILD_UI=OFF -DVELTRANO_BUILD_BENCH=OFF
cmake --build build-asan -j"$JOBS"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure -j"$JOBS" --timeout 900)
