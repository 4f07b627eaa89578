#!/usr/bin/env bash
# Runs the fuzz targets from their seed corpora and prints, per target, the executions, the edges
# covered at the start (the seeds alone) and at the end, the corpus size and the findings.
#
#   scripts/fuzz.sh [--smoke] [--time SECONDS | --runs N] [--max-len BYTES] [--no-build] [TARGET...]
#
# Without TARGET every target in tests/fuzz/ runs, one after the other. Seeds are made in
# build/fuzz/seeds by make_fuzz_seeds; each target also reads its dictionary tests/fuzz/<t>.dict.
# A normal run keeps what it finds new in build/fuzz/corpus/<t>, so a later run goes on from there;
# --smoke starts from the seeds alone and fails when a target ends below the coverage floor in
# tests/fuzz/<t>.floor. Inputs that crash, leak, hang or run out of memory are kept in
# build/fuzz/findings/<t>/ and make the run fail. Logs: build/fuzz/logs/<t>.log (a smoke run keeps
# its corpus, findings and logs apart, in build/fuzz/smoke/). --max-len caps an input's size (64 KB
# unless given): a long run of a text format keeps its speed with 4096.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
smoke=0 build=1 limit=(-max_total_time=20) max_len=65536 targets=()
while [ $# -gt 0 ]; do
  case $1 in
    --smoke) smoke=1 ;;
    --time) limit=(-max_total_time="$2"); shift ;;
    --runs) limit=(-runs="$2"); shift ;;
    --max-len) max_len=$2; shift ;;
    --no-build) build=0 ;;
    -h|--help) sed -n '2,15p' "$0"; exit 0 ;;
    -*) echo "fuzz: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1") ;;
  esac
  shift
done
if [ ${#targets[@]} = 0 ]; then
  for src in tests/fuzz/*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi
out=build/fuzz
if [ "$build" = 1 ]; then
  cmake --preset fuzz >/dev/null || exit 1
  args=()
  for t in "${targets[@]}" make_fuzz_seeds; do args+=(--target "$t"); done
  cmake --build "$out" -j"$(nproc)" "${args[@]}" >/dev/null || { echo "fuzz: build failed" >&2; exit 1; }
fi
# Seeds are remade when their maker changed (runs started side by side share them).
if [ ! -f "$out/seeds/.made" ] || [ "$out/tests/make_fuzz_seeds" -nt "$out/seeds/.made" ]; then
  rm -rf "$out/seeds"
  "$out/tests/make_fuzz_seeds" "$out/seeds" && touch "$out/seeds/.made" || exit 1
fi
mkdir -p "$out/logs" "$out/smoke"

# Sanitizer reports end the run as findings (UBSan would otherwise print and go on).
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}

floor_of() {  # the first number in tests/fuzz/<t>.floor (lines starting with # are notes)
  grep -vE '^\s*#' "tests/fuzz/$1.floor" 2>/dev/null | grep -oE '[0-9]+' | head -1
}

failed=0
rows=()
for t in "${targets[@]}"; do
  bin=$out/tests/$t
  seeds=$out/seeds/$t
  [ -x "$bin" ] || { echo "fuzz: $bin missing" >&2; exit 1; }
  if [ "$smoke" = 1 ]; then
    corpus=$out/smoke/$t findings=$out/smoke/findings/$t log=$out/smoke/$t.log
    rm -rf "$corpus"
  else
    corpus=$out/corpus/$t findings=$out/findings/$t log=$out/logs/$t.log
  fi
  mkdir -p "$corpus" "$findings" "$seeds"
  dict=()
  [ -f "tests/fuzz/$t.dict" ] && dict=(-dict="tests/fuzz/$t.dict")
  before=$(find "$findings" -type f | wc -l)
  # A single allocation over 512 MB is a finding: no input of ours needs that much, so it is an
  # amount the input merely claims. The time limit is wall time and generous for a loaded machine.
  "$bin" "${limit[@]}" "${dict[@]}" -max_len="$max_len" -timeout=60 -malloc_limit_mb=512 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$corpus" "$seeds" >"$log" 2>&1
  rc=$?
  start=$(grep -aoE 'INITED cov: [0-9]+' "$log" | grep -oE '[0-9]+$' | tail -1)
  end=$(grep -aoE ' cov: [0-9]+' "$log" | grep -oE '[0-9]+$' | tail -1)
  execs=$(grep -aoE 'stat::number_of_executed_units: [0-9]+' "$log" | grep -oE '[0-9]+$')
  [ -n "$execs" ] || execs=$(grep -aoE '^#[0-9]+' "$log" | tail -1 | tr -d '#')
  corp=$(grep -aoE 'corp: [0-9]+/[0-9]+[a-zA-Z]*' "$log" | tail -1 | sed 's/corp: //')
  found=$(( $(find "$findings" -type f | wc -l) - before ))
  [ "$rc" != 0 ] && [ "$found" = 0 ] && found=1  # a failure that left no input is still one
  floor=$(floor_of "$t")
  verdict=ok
  if [ "$found" != 0 ]; then verdict="FINDINGS (see $log)"; failed=1; fi
  if [ "$smoke" = 1 ] && { [ -z "$floor" ] || [ "${end:-0}" -lt "$floor" ]; }; then
    verdict="BELOW FLOOR"; failed=1
  fi
  rows+=("$(printf '%-22s %12s %8s %8s %7s %14s %8s  %s' "$t" "${execs:-?}" "${start:-?}" "${end:-?}" \
    "${floor:--}" "${corp:-?}" "$found" "$verdict")")
  [ "$found" != 0 ] && grep -aE 'ERROR|SUMMARY|runtime error|Test unit written' "$log" | head -8
done
printf '%-22s %12s %8s %8s %7s %14s %8s\n' target executions 'edges@0' 'edges@end' floor corpus findings
printf '%s\n' "${rows[@]}"
exit $failed
