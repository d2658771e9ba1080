#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test:
#   1. the normal build: every test (model, photo, platform and window);
#   2. a build with the address and UB sanitizers (the benchmarks left
#      out): every test again, the window's too (offscreen); leaks inside
#      the system's own libraries are passed over through
#      tests/lsan-suppressions.txt, ours are not;
#   3. a build with the thread sanitizer: the write-run tests (photo copies
#      are made on worker threads), chosen by their ctest label "writerun"
#      (see tests/CMakeLists.txt); the stage fails when it finds none.
# JOBS sets the parallel jobs (default: the number of processors).
# The two sanitizer builds serve only their tests: each is removed once its
# tests have passed, so the three builds never need the disk at once
# (KEEP_BUILDS=1 keeps them).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
JOBS=${JOBS:-$(nproc)}
ROOT=$PWD
LAUNCHER=()
if command -v ccache >/dev/null 2>&1; then
  LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
export QT_QPA_PLATFORM=offscreen
# Says how long the stage just ended took (seconds since the one before).
STAGE_START=$SECONDS
stage_done() {
  echo "run-tests: $1 took $((SECONDS - STAGE_START)) s;" \
    "free on this disk: $(df -Ph . | awk 'NR == 2 { print $4 }')"
  STAGE_START=$SECONDS
}
# Removes a sanitizer build whose tests have passed, unless KEEP_BUILDS=1.
drop_build() {
  if [ "${KEEP_BUILDS:-0}" != 1 ]; then rm -rf "$1"; fi
}
echo "run-tests: free on this disk at the start: $(df -Ph . | awk 'NR == 2 { print $4 }')"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${LAUNCHER[@]}"
cmake --build build -j"$JOBS"
(cd build && ctest --output-on-failure --no-tests=error -j"$JOBS" --timeout 600)
stage_done "installing, the normal build and its tests"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELTRANO_SANITIZE=ON \
  -DVELTRANO_BUILD_UI=ON -DVELTRANO_BUILD_BENCH=OFF "${LAUNCHER[@]}"
cmake --build build-asan -j"$JOBS"
# The leak checker stops every thread of a test program at its end to scan
# their stacks; now and then its own tracer crashes there ("Tracer caught
# signal 11", "LeakSanitizer has encountered a fatal error") after the tests
# of the program have passed. On the CI machine it did so twice in a row on
# the same two window tests, which play clips through libVLC. Only when that
# is in the output are the failed tests run once more, then without the leak
# check (the address and UB checks stay), and they must pass; any other
# failure stands.
asan_ctest() {
  local leaks=$1
  shift
  (cd build-asan && \
    ASAN_OPTIONS=detect_leaks=$leaks:abort_on_error=1 \
    LSAN_OPTIONS=suppressions="$ROOT/tests/lsan-suppressions.txt":print_suppressions=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --output-on-failure --no-tests=error -j"$JOBS" --timeout 900 "$@")
}
if ! asan_ctest 1 2>&1 | tee build-asan/ctest-output.txt; then
  if ! grep -q "LeakSanitizer has encountered a fatal error" build-asan/ctest-output.txt; then exit 1; fi
  echo "run-tests: the leak checker failed in itself; the failed tests once more, without it:"
  cat build-asan/Testing/Temporary/LastTestsFailed.log
  asan_ctest 0 --rerun-failed
fi
drop_build build-asan
stage_done "the address and UB sanitizer build and its tests"

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRANO_TSAN=ON \
  -DVELTRANO_BUILD_UI=OFF -DVELTRANO_BUILD_BENCH=OFF "${LAUNCHER[@]}"
cmake --build build-tsan -j"$JOBS" --target writerun_tests
(cd build-tsan && TSAN_OPTIONS=halt_on_error=1 \
  ctest --output-on-failure --no-tests=error -L writerun -j"$JOBS" --timeout 900)
drop_build build-tsan
stage_done "the thread sanitizer build and its tests"
