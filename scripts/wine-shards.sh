#!/usr/bin/env bash
# Runs a GoogleTest program under Wine in parallel shards (GoogleTest's own sharding, the
# GTEST_TOTAL_SHARDS / GTEST_SHARD_INDEX it reads from its environment). Each shard has what a
# test may change or hold of its own: a Wine prefix (a copy of the one scripts/wine-env.sh makes,
# so its own wineserver, registry, temporary folder and named objects), a private Xvfb, and, when
# LUMORA_TEST_SERVER is set, a stand-in server of its own (scripted answers and the request log
# are per server). Everything else comes from the caller's environment, as for a serial run.
#
#   scripts/wine-shards.sh [--shards N] [--logs DIR] EXE [ARGS...]
#
# N: LUMORA_WINE_SHARDS, else half the cores, at least 2 (1 on one core), at most 4. Each
# shard's log is DIR/NAME-shardK.log (DIR: build/logs; NAME: EXE without .exe). Prints the
# shards' logs, then their summed result in GoogleTest's own lines (what scripts/test.sh
# counts), then a "shards:" line with each one's count and time. Fails when a shard fails, or
# when the shards together ran another number of tests than EXE lists (a shard that ran
# everything, or none).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
shards=${LUMORA_WINE_SHARDS:-}
logs="$root/build/logs"
while [ $# -gt 0 ]; do
  case $1 in
    --shards) shards=$2; shift 2 ;;
    --logs) logs=$2; shift 2 ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || { echo "usage: wine-shards.sh [--shards N] [--logs DIR] EXE [ARGS...]" >&2; exit 2; }
if [ -z "$shards" ]; then  # the tests mostly wait: two shards fit on two cores
  cores=$(nproc)
  shards=$(( cores / 2 ))
  [ "$shards" -lt 2 ] && shards=$(( cores < 2 ? 1 : 2 ))
  [ "$shards" -gt 4 ] && shards=4
fi
[ "$shards" -ge 1 ] 2>/dev/null || shards=1
exe=$1; shift
name=$(basename "$exe" .exe)
mkdir -p "$logs"
server_bin=${LUMORA_STANDIN_SERVER:-$root/build/native/tests/standins/server/standin_server}

# The template prefix: made (or brought up to date) once, then left idle while it is copied.
template=${WINEPREFIX:-$root/build/wineprefix}
(
  export WINEPREFIX=$template
  source "$root/scripts/wine-env.sh"
  [ -f "$WINEPREFIX/.lumora-ready" ] && [ -f "$WINEPREFIX/.lumora-unmanaged" ] || { wine_start --private-x && wine_stop; }
) || { echo "wine-shards: cannot make the Wine prefix $template" >&2; exit 1; }
wait_idle() { timeout 60 env WINEPREFIX="$1" bash -c 'source "$0/scripts/wine-env.sh" && "$WINESERVER" -w' "$root"; }

# What a serial run would run, to check the shards' sum against.
listed=$(
  export WINEPREFIX=$template
  source "$root/scripts/wine-env.sh"
  "$WINE64" "$exe" "$@" --gtest_list_tests 2>/dev/null | tr -d '\r' | grep -c '^  [^ ]'
)
wait_idle "$template" || { echo "wine-shards: the wineserver of $template stays busy" >&2; exit 1; }

start=$(date +%s)
pids=()
for ((k = 0; k < shards; k++)); do
  prefix="$root/build/wineprefix-shard$k"
  rm -rf "$prefix" && cp -a "$template" "$prefix" || { echo "wine-shards: cannot copy the prefix" >&2; exit 1; }
  (
    export WINEPREFIX=$prefix GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$k
    source "$root/scripts/wine-env.sh"
    wine_start --private-x || exit 1
    server_pid=""
    trap 'wine_stop; [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; wait' EXIT
    if [ -n "${LUMORA_TEST_SERVER:-}" ] && [ -x "$server_bin" ]; then
      portfile="$prefix/server.port"
      "$server_bin" --port-file "$portfile" >/dev/null 2>&1 &
      server_pid=$!
      for _ in $(seq 1 100); do [ -s "$portfile" ] && break; sleep 0.05; done
      [ -s "$portfile" ] || { echo "wine-shards: the stand-in server did not start"; exit 1; }
      export LUMORA_TEST_SERVER="127.0.0.1:$(cat "$portfile")"
    fi
    echo "shard $k of $shards: prefix $prefix, display $DISPLAY, server ${LUMORA_TEST_SERVER:-none}"
    s=$(date +%s)
    wine_exec "$exe" "$@"
    rc=$?
    echo "shard $k: exit code $rc after $(( $(date +%s) - s ))s"
    exit $rc
  ) >"$logs/$name-shard$k.log" 2>&1 &
  pids+=($!)
done

# Summed as scripts/test.sh counts one log: the last PASSED and FAILED lines, a failing exit
# without a FAILED line counting as one failure.
passed=0 failed=0 ran=0 rc_all=0 times="" failed_names=()
for ((k = 0; k < shards; k++)); do
  wait "${pids[$k]}"
  rc=$?
  log="$logs/$name-shard$k.log"
  cat "$log"
  p=$(grep -aoE '^\[  PASSED  \] [0-9]+' "$log" | grep -oE '[0-9]+$' | tail -1)
  f=$(grep -aoE '^\[  FAILED  \] [0-9]+ tests?,' "$log" | grep -oE '[0-9]+' | tail -1)
  r=$(grep -aoE '^\[==========\] [0-9]+ tests? from .* ran' "$log" | grep -oE '[0-9]+' | head -1)
  p=${p:-0}; f=${f:-0}; r=${r:-0}
  if [ "$rc" != 0 ] && [ "$f" = 0 ]; then f=1; failed_names+=("shard $k ended with code $rc"); fi
  [ "$rc" != 0 ] && rc_all=1
  passed=$((passed + p)); failed=$((failed + f)); ran=$((ran + r))
  while read -r t; do failed_names+=("$t"); done < <(
    sed -n '/^\[  FAILED  \] [0-9]* tests\?, listed below:/,/^ *[0-9]* FAILED TESTS\?/p' "$log" | tr -d '\r' |
      grep -aE '^\[  FAILED  \] [^0-9]' | sed 's/^\[  FAILED  \] //')
  times+="${times:+, }shard $k $r tests $(grep -aoE 'exit code [0-9]+ after [0-9]+s' "$log" | grep -oE '[0-9]+s$' || echo '?')"
done

echo "[==========] $ran tests ran in $shards shards ($(( $(date +%s) - start ))s)."
echo "[  PASSED  ] $passed tests."
# A shard that ended badly has counted already; otherwise another number is a failure of its own.
if [ "$ran" != "$listed" ]; then
  echo "The shards ran $ran tests, $name lists $listed."
  if [ "$rc_all" = 0 ]; then
    failed=$((failed + 1)); rc_all=1
    failed_names+=("the shards ran $ran tests, $name lists $listed")
  fi
fi
if [ "$failed" != 0 ]; then
  echo "[  FAILED  ] $failed tests, listed below:"
  for t in "${failed_names[@]}"; do echo "[  FAILED  ] $t"; done
fi
echo "shards: $shards in $(( $(date +%s) - start ))s ($times)"
exit "$rc_all"
