#!/usr/bin/env bash
# Builds the fuzzers with clang (address and UB sanitizers, coverage) and
# runs them; not part of the test run.
#   tests/fuzz/run.sh [seconds]   each of the load and write fuzzers, on
#                                 videos and on photos (default 600)
# WORKERS (default: half the processors) runs in parallel. The corpora grow
# in build-fuzz/corpus/; an input that breaks a rule is kept in
# build-fuzz/faults/ (the script then exits with 1). Last, the window fuzzer
# opens every input of the merged corpus once (its log in build-fuzz/logs/).
set -euo pipefail
cd "$(dirname "$0")/../.."
EACH=${1:-600}
WORKERS=${WORKERS:-$(( ($(nproc) + 1) / 2 ))}
bash tools/install-deps.sh
if ! command -v clang++ >/dev/null 2>&1; then
  apt-get update
  apt-get install -y clang
fi
FLAGS="-O1 -g -fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELTRANO_FUZZ=ON \
  -DVELTRANO_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS="$FLAGS" -DCMAKE_C_FLAGS="$FLAGS"
cmake --build build-fuzz --target LoadFuzzer WriteFuzzer WindowFuzzer
BIN=$PWD/build-fuzz/tests/fuzz
OUT=$PWD/build-fuzz
mkdir -p "$OUT"/seed/video "$OUT"/seed/photo "$OUT"/faults "$OUT"/logs
# The seeds: the test fixtures, each behind the byte that picks its kind.
for f in tests/data/*.mp4 tests/data/*.mov tests/data/*.3gp tests/data/*.jpg tests/data/*.jpeg \
         tests/data/samples/jpeg/*; do
  case $f in
    *.mp4) kind=video pick='\x00' ;;
    *.mov) kind=video pick='\x01' ;;
    *.3gp) kind=video pick='\x02' ;;
    *) kind=photo pick='\x03' ;;
  esac
  { printf "$pick"; cat "$f"; } > "$OUT/seed/$kind/$(basename "$f")"
done
export ASAN_OPTIONS=detect_leaks=1
found=0
for fuzzer in LoadFuzzer WriteFuzzer; do
  for kind in video photo; do
    [ $kind = video ] && len=8192 || len=200000
    mkdir -p "$OUT/corpus/$fuzzer-$kind" "$OUT/logs/$fuzzer-$kind"
    (cd "$OUT/logs/$fuzzer-$kind" && "$BIN/$fuzzer" -max_total_time="$EACH" -max_len=$len -timeout=30 -rss_limit_mb=2048 \
       -jobs="$WORKERS" -workers="$WORKERS" -artifact_prefix="$OUT/faults/$fuzzer-$kind-" \
       "$OUT/corpus/$fuzzer-$kind" "$OUT/seed/$kind") || found=1
  done
done
mkdir -p "$OUT/corpus/merged"
"$BIN/LoadFuzzer" -merge=1 -max_len=200000 "$OUT/corpus/merged" "$OUT"/corpus/*Fuzzer-* > "$OUT/logs/merge.log" 2>&1
# The window takes a few seconds an input under the sanitizers: the merged
# corpus is shared out among the workers, 50 inputs a process. Qt's and the
# fonts' libraries keep what they allocate until the end (no leak check).
find "$OUT/corpus/merged" -type f | xargs -P "$WORKERS" -n 50 env ASAN_OPTIONS=detect_leaks=0 \
  "$BIN/WindowFuzzer" -timeout=120 -artifact_prefix="$OUT/faults/WindowFuzzer-" > "$OUT/logs/window.log" 2>&1 || found=1
echo "run.sh: faults kept in $OUT/faults:"
ls "$OUT/faults"
[ "$found" = 0 ] && [ -z "$(ls "$OUT/faults")" ]
