#!/usr/bin/env bash
# Builds the fuzzing programs in ./build-fuzz (clang-14), writes their seed
# corpora and runs each for a while on them and on fuzz/corpus/<program>/,
# the inputs that once made it crash. What they find goes to
# build-fuzz/findings/<program>/; the run fails when one of them crashed,
# ran out of time or memory or had a sanitizer report, and then shows its
# report. An input that made one crash belongs in fuzz/corpus/<program>/,
# beside the fix.
#
#   fuzz/run.sh [seconds per program] [program...]    (default 180, all)
# FUZZ_JOBS (default 1) programs run side by side. Every fuzz/*_fuzzer.cpp
# is a program (fuzz/CMakeLists.txt builds it).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/side-by-side.sh
seconds=${1:-180}
shift || true
programs=("$@")
if [ ${#programs[@]} -eq 0 ]; then
  for f in fuzz/*_fuzzer.cpp; do programs+=("$(basename "$f" .cpp)"); done
fi
[ -f build-fuzz/build.ninja ] ||
  CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DKYRONAX_FUZZ=ON
cmake --build build-fuzz -j "${FUZZ_BUILD_JOBS:-4}" --target "${programs[@]}"
rm -rf build-fuzz/seeds
python3 fuzz/seeds.py tests/data build-fuzz/seeds
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
run() {
  local p=$1 status=0 log
  log="build-fuzz/findings/$p.log"
  mkdir -p "build-fuzz/corpus/$p" "build-fuzz/findings/$p" "build-fuzz/seeds/$p"
  local dict=() crashed=()
  [ -f "build-fuzz/seeds/$p.dict" ] && dict=(-dict="build-fuzz/seeds/$p.dict")
  [ -d "fuzz/corpus/$p" ] && crashed=("fuzz/corpus/$p")
  # New inputs go to the first folder, build-fuzz/corpus/<program>.
  "build-fuzz/bin/$p" "${dict[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=65536 \
    -artifact_prefix="build-fuzz/findings/$p/" -print_final_stats=1 \
    "build-fuzz/corpus/$p" "build-fuzz/seeds/$p" "${crashed[@]}" > "$log" 2>&1 || status=$?
  local reports
  reports=$(grep -c '^==.*ERROR\|^SUMMARY\|runtime error:' "$log" || true)
  if [ "$status" -ne 0 ] || [ "$reports" -ne 0 ]; then
    { echo "$p: FAILED (status $status, $reports reports, $(ls "build-fuzz/findings/$p" | wc -l) findings" \
           "in build-fuzz/findings/$p/); the end of $log:"
      tail -n 60 "$log" | sed 's/^/    /'; } > "build-fuzz/findings/$p.result"
  else
    echo "$p: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?') runs," \
         "no findings" > "build-fuzz/findings/$p.result"
  fi
}
side_by_side "${FUZZ_JOBS:-1}" build-fuzz/findings run "${programs[@]}"
