#!/usr/bin/env bash
# Builds the count-text fuzz target with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs it. Not part of the normal build (that one
# uses g++); the normal test run replays the committed corpus instead.
#
#   tests/fuzz/run-fuzz.sh build                  build only
#   tests/fuzz/run-fuzz.sh run [RUNS] [JOBS] [FLAG...]
#                                                 fuzz: JOBS processes of RUNS inputs each
#                                                 (defaults 2500000 and 4), then sum up;
#                                                 FLAGs go to libFuzzer as they are
#   tests/fuzz/run-fuzz.sh merge                  add the new inputs that reach new code to
#                                                 the committed corpus (-merge=1)
#   tests/fuzz/run-fuzz.sh replay FILE...         run single inputs (e.g. a crash artifact)
#
# Output goes to $NIZ_FUZZ_BUILD (default build-fuzz-clang in the source tree): the
# binary, the working corpus (a copy of the seeds the fuzzer grows), fuzz-N.log of
# each job and any crash or mismatch input under artifacts/.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="${NIZ_FUZZ_BUILD:-$root/build-fuzz-clang}"
here="$root/tests/fuzz"
bin="$out/count-text-fuzzer"
cxx="${CXX_FUZZ:-clang++-14}"

build() {
  "$root/tools/deps.sh" fuzz
  mkdir -p "$out/obj"
  local flags=(-std=c++20 -O1 -g -fno-omit-frame-pointer -Wall -Wextra -Wpedantic
               -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
               -I"$root")
  local sources=("$root"/platform/rtl/*.cpp "$root/numbers/Numbers.cpp"
                 "$here/CountTextTarget.cpp" "$here/CountTextReference.cpp")
  local objects=() pids=()
  for src in "${sources[@]}"; do
    local obj="$out/obj/$(basename "${src%.cpp}").o"
    objects+=("$obj")
    "$cxx" "${flags[@]}" -c "$src" -o "$obj" & pids+=($!)
  done
  for p in "${pids[@]}"; do wait "$p"; done
  "$cxx" "${flags[@]}" "${objects[@]}" -o "$bin"
  echo "built $bin"
}

export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

case "${1:-run}" in
  build) build ;;
  run)
    runs="${2:-2500000}" jobs="${3:-4}"
    extra=("${@:4}")
    build
    mkdir -p "$out/corpus" "$out/artifacts"
    cp -n "$here"/corpus/* "$out/corpus/"
    rm -f "$out"/fuzz-*.log
    cd "$out"
    status=0
    # No input may cost much memory: the target leaves large valid counts out of
    # CreateElements, so a single allocation above 64 MB is a fault of its own
    # (a refusal that allocates, say) and libFuzzer reports it as one.
    "$bin" -runs="$runs" -jobs="$jobs" -workers="$jobs" -print_final_stats=1 \
      -rss_limit_mb=1024 -malloc_limit_mb=64 \
      -dict="$here/count-text.dict" -artifact_prefix="$out/artifacts/" "${extra[@]}" \
      "$out/corpus" || status=$?
    # Each job prints its own final figures; add them up.
    total=$(awk '/^stat::number_of_executed_units:/ { n += $2 } END { print n + 0 }' fuzz-*.log)
    mismatches=$(cat fuzz-*.log | grep -c '^count text mismatch' || true)
    crashes=$(cat fuzz-*.log | grep -c -E 'ERROR: (libFuzzer|AddressSanitizer|LeakSanitizer)|runtime error:' || true)
    echo "jobs: $jobs, inputs tried: $total, mismatches: $mismatches, crash reports: $crashes (a mismatch aborts, so it is one too), exit status: $status"
    echo "artifacts: $(ls "$out/artifacts" | wc -l), working corpus: $(ls "$out/corpus" | wc -l) files"
    exit "$status"
    ;;
  merge)
    [[ -x "$bin" ]] || build
    "$bin" -merge=1 "$here/corpus" "$out/corpus"
    ;;
  replay)
    shift
    [[ -x "$bin" ]] || build
    "$bin" "$@"
    ;;
  *) sed -n '2,17p' "$0" >&2; exit 2 ;;
esac
