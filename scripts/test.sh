#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build, an
# address+undefined sanitizer build of the whole suite, a ThreadSanitizer
# build of the threaded tests, and each fuzzer for a bounded time.
# Exits non-zero on any failure. Build folders go under out/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/install-deps.sh"

jobs=$(nproc)
fuzz_seconds=${PALLUX_FUZZ_SECONDS:-30}
export CTEST_OUTPUT_ON_FAILURE=1
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/tsan.supp"

step() { printf '\n=== %s ===\n' "$*"; }

configure() {  # folder, extra cmake arguments...
  local dir=$1; shift
  cmake -S "$root" -B "$root/out/$dir" -G Ninja -DPALLUX_WERROR=ON "$@" > "$root/out/$dir.configure.log" 2>&1 ||
    { cat "$root/out/$dir.configure.log"; return 1; }
}

mkdir -p out
step "release build"
configure release -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build out/release -j"$jobs"
step "release tests"
ctest --test-dir out/release -j"$jobs" --timeout 300

step "address + undefined sanitizer build"
configure asan -DCMAKE_BUILD_TYPE=Debug -DPALLUX_SANITIZE=address -DPALLUX_BENCH=OFF
cmake --build out/asan -j"$jobs"
step "address + undefined sanitizer tests"
ctest --test-dir out/asan -j"$jobs" --timeout 600

step "thread sanitizer build (threaded tests)"
configure tsan -DCMAKE_BUILD_TYPE=Debug -DPALLUX_SANITIZE=thread -DPALLUX_BENCH=OFF
cmake --build out/tsan -j"$jobs" --target threaded_tests
step "thread sanitizer tests"
ctest --test-dir out/tsan -L threaded -j"$jobs" --timeout 600

step "fuzzers (${fuzz_seconds}s each)"
configure fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPALLUX_FUZZ=ON -DPALLUX_BENCH=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DPALLUX_WERROR=OFF
cmake --build out/fuzz -j"$jobs" --target fuzzers
shopt -s nullglob
fuzzed=0
for fuzzer in out/fuzz/fuzz/*; do
  [[ -f "$fuzzer" && -x "$fuzzer" ]] || continue
  name=$(basename "$fuzzer")
  seeds=()  # a NAME.corpus file beside the fuzzer names its seed folder
  [[ -f "$fuzzer.corpus" ]] && seeds=("$(cat "$fuzzer.corpus")")
  work="out/fuzz/work-$name"
  mkdir -p "$work"
  echo "--- $name"
  "$fuzzer" -max_total_time="$fuzz_seconds" -print_final_stats=1 -artifact_prefix="$work/" "$work" "${seeds[@]}" \
    > "$work.log" 2>&1 || { tail -40 "$work.log"; echo "fuzzer $name found a fault"; exit 1; }
  grep -E 'stat::number_of_executed_units' "$work.log" || true
  fuzzed=$((fuzzed + 1))
done
echo "fuzzers run: $fuzzed"

step "all tests passed"
