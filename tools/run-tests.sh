#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test: first the
# normal build (model, photo, platform and window tests), then the model,
# photo and platform tests again in a build with address and UB sanitizers,
# and the write-run tests (photo copies are made on worker threads) in a
# build with the thread sanitizer.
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

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRANO_TSAN=ON \
  -DVELTRANO_BUILD_UI=OFF -DVELTRANO_BUILD_BENCH=OFF
cmake --build build-tsan -j"$JOBS" --target model_tests
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/model_tests \
  --gtest_filter='PhotoCopyTest.*:WriterRunTest.*:PhotoFolderSync.*'
