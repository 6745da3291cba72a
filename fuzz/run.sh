#!/usr/bin/env bash
# Builds the fuzzing programs in ./build-fuzz (clang-14), writes their seed
# corpora and runs each for a while; what they find goes to
# build-fuzz/findings/<program>/.
#
#   fuzz/run.sh [seconds per program] [program...]    (default 180, all)
# FUZZ_JOBS (default 1) programs run side by side.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-180}
shift || true
programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=(ais_payload_fuzzer nmea_fuzzer clut_fuzzer x3d_fuzzer sensor_packet_fuzzer
                                       raster_fuzzer keyword_line_fuzzer object_file_fuzzer scene_fuzzer
                                       console_fuzzer texture_fuzzer image_fuzzer replay_fuzzer
                                       wave_fuzzer)
[ -f build-fuzz/build.ninja ] ||
  CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DKYRONAX_FUZZ=ON
cmake --build build-fuzz -j "${FUZZ_BUILD_JOBS:-4}" --target "${programs[@]}"
rm -rf build-fuzz/seeds
python3 fuzz/seeds.py tests/data build-fuzz/seeds
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
run() {
  local p=$1
  mkdir -p "build-fuzz/corpus/$p" "build-fuzz/findings/$p" "build-fuzz/seeds/$p"
  local dict=()
  [ -f "build-fuzz/seeds/$p.dict" ] && dict=(-dict="build-fuzz/seeds/$p.dict")
  "build-fuzz/bin/$p" "${dict[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=65536 \
    -artifact_prefix="build-fuzz/findings/$p/" -print_final_stats=1 \
    "build-fuzz/corpus/$p" "build-fuzz/seeds/$p" > "build-fuzz/findings/$p.log" 2>&1 || true
  echo "$p: $(grep -c '^==.*ERROR\|SUMMARY' "build-fuzz/findings/$p.log" || true) reports," \
       "$(ls "build-fuzz/findings/$p" | wc -l) findings (build-fuzz/findings/$p.log)"
}
jobs=${FUZZ_JOBS:-1}
for p in "${programs[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
  run "$p" &
done
wait
