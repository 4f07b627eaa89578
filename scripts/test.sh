#!/usr/bin/env bash
# Runs every test: native unit tests, the same under ASan+UBSan, the fuzz targets (a short run
# each), then the Windows builds and the integration tests under Wine, and checks the release
# package. Sets up what it needs first. Exits non-zero when anything fails.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)
logs="$root/build/logs"
passed=0
failed=0
failures=()
stage_start=0

stage() {
  if [ "$stage_start" != 0 ]; then printf '   (%ds)\n' $(( $(date +%s) - stage_start )); fi
  stage_start=$(date +%s)
  printf '== %s\n' "$1"
}
die() { echo "test: $*" >&2; exit 1; }

# Runs a GoogleTest binary (through an optional runner) and adds its counts.
run_gtest() {
  local name=$1; shift
  local log="$logs/$name.log"
  "$@" >"$log" 2>&1
  local rc=$?
  local p f
  p=$(grep -aoE '^\[  PASSED  \] [0-9]+' "$log" | grep -oE '[0-9]+$' | tail -1)
  f=$(grep -aoE '^\[  FAILED  \] [0-9]+ tests?,' "$log" | grep -oE '[0-9]+' | tail -1)
  p=${p:-0}; f=${f:-0}
  if [ "$rc" != 0 ] && [ "$f" = 0 ]; then f=1; fi
  passed=$((passed + p)); failed=$((failed + f))
  printf '   %-28s %4d passed, %d failed\n' "$name" "$p" "$f"
  if [ "$f" != 0 ]; then
    failures+=("$name")
    grep -aE '^\[  FAILED  \]|Failure|error|Sanitizer' "$log" | head -40
  fi
}

build() {  # build PRESET [targets...]
  local preset=$1; shift
  cmake --preset "$preset" >"$logs/configure-$preset.log" 2>&1 || { cat "$logs/configure-$preset.log"; die "configure $preset failed"; }
  local targets=()
  for t in "$@"; do targets+=(--target "$t"); done
  cmake --build "build/$preset" -j"$jobs" "${targets[@]}" >"$logs/build-$preset.log" 2>&1 \
    || { grep -aE 'error|Error' "$logs/build-$preset.log" | head -40; die "build $preset failed"; }
}

total_start=$(date +%s)
stage "setup"
scripts/setup.sh || die "setup failed"
mkdir -p "$logs"

# The stand-in of the maker's server, for the download tests (native and under Wine).
stage "native build"
build native
server_pid=""
start_server() {
  rm -f "$root/build/server.port"
  build/native/tests/standins/server/standin_server --port-file "$root/build/server.port" >/dev/null 2>&1 &
  server_pid=$!
  for _ in $(seq 1 100); do [ -s "$root/build/server.port" ] && break; sleep 0.05; done
  export LUMORA_TEST_SERVER="127.0.0.1:$(cat "$root/build/server.port")"
}
stop_server() { [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null; server_pid=""; }
trap stop_server EXIT
start_server

stage "native unit tests"
run_gtest unit_tests build/native/tests/unit_tests

stage "overlay of the web clip widget in chromium"
# The overlay and scroll script as the widget makes them, run in Debian's chromium.
mkdir -p "$root/build/screenshots/chromium"
TESSEL_OVERLAY_PRINT="$root/build/native/tests/tessel_overlay_print" LUMORA_ARTEFACTS="$root/build/screenshots/chromium" \
  node tests/chromium/overlay_test.js >"$logs/chromium.log" 2>&1
chromium_rc=$?
# The shipped templates' screensaver pages, each on a Screensaver folder generated as the main
# program generates it.
LUMORA_ARTEFACTS="$root/build/screenshots/chromium" node tests/chromium/slideshow_test.js >>"$logs/chromium.log" 2>&1 ||
  chromium_rc=1
sed 's/^/   /' "$logs/chromium.log" | tail -20
c_ok=$(grep -c '^ok ' "$logs/chromium.log"); c_fail=$(grep -c '^FAIL ' "$logs/chromium.log")
passed=$((passed + c_ok)); failed=$((failed + c_fail))
if [ "$chromium_rc" != 0 ]; then
  [ "$c_fail" = 0 ] && failed=$((failed + 1))
  failures+=(chromium-overlay)
fi

stage "sanitizer build and unit tests"
build sanitize unit_tests
# A single allocation over 1 GB fails the test: no test needs that much, so it is an amount some
# input merely claimed (the hostile-input cases rely on this).
ASAN_OPTIONS=detect_leaks=1:max_allocation_size_mb=1024 UBSAN_OPTIONS=print_stacktrace=1 \
  run_gtest unit_tests-sanitize build/sanitize/tests/unit_tests

stage "fuzz targets (build and a short run each from the seeds, with coverage floors)"
fuzzers=()
for src in tests/fuzz/*.cpp; do [ -e "$src" ] && fuzzers+=("$(basename "$src" .cpp)"); done
if [ ${#fuzzers[@]} -gt 0 ]; then
  build fuzz "${fuzzers[@]}" make_fuzz_seeds
  scripts/fuzz.sh --smoke --no-build --time 20 "${fuzzers[@]}" >"$logs/fuzz.log" 2>&1
  fuzz_rc=$?
  sed 's/^/   /' "$logs/fuzz.log"
  while read -r name _ _ _ _ _ _ verdict; do
    case $verdict in
      ok) passed=$((passed + 1)) ;;
      *) failed=$((failed + 1)); failures+=("$name") ;;
    esac
  done < <(sed -n '/^target /,$p' "$logs/fuzz.log" | tail -n +2)  # the table's rows
  if [ "$fuzz_rc" != 0 ] && ! grep -qE ' (FINDINGS|BELOW FLOOR)' "$logs/fuzz.log"; then
    failed=$((failed + 1)); failures+=(fuzz)
  fi
fi

stage "win64 build"
build win64
build win64 installer
# The test signer's files for the trust check (a signed, a foreign, a changed and an unsigned one),
# made now, so no key or signed file lives in the tree.
tests/standins/make-test-signer.sh "$root/build/signed" build/win64/standins/record_args.exe \
  >"$logs/test-signer.log" 2>&1 || { cat "$logs/test-signer.log"; die "making the test signer failed"; }

stage "tests under Wine"
source scripts/wine-env.sh
wine_start --private-x
trap 'wine_stop; stop_server' EXIT  # wine_start set its own; keep ending the server too
export LUMORA_BIN LUMORA_STANDINS LUMORA_SIGNED LUMORA_SETUP
LUMORA_BIN=$(wine_path build/win64/bin)
LUMORA_STANDINS=$(wine_path build/win64/standins)
LUMORA_SIGNED=$(wine_path build/signed)
LUMORA_SETUP=$(wine_path build/win64/Lumora-setup-x64.exe)
shots="$root/build/screenshots"
rm -rf "$shots/tests" && mkdir -p "$shots/tests"
export LUMORA_ARTEFACTS
LUMORA_ARTEFACTS=$(wine_path "$shots/tests")
run_gtest seam_tests-wine wine_exec build/win64/tests/seam_tests.exe
# In parallel shards, each with its own prefix, display and stand-in server (scripts/wine-shards.sh).
run_gtest wine_tests scripts/wine-shards.sh --logs "$logs" build/win64/tests/wine_tests.exe
grep -a '^shards: ' "$logs/wine_tests.log" | sed 's/^/   /'
# What must not depend on the system's code page, again under another one (a Wine process under
# the C locale gets code page 1252).
LANG=C LC_ALL=C run_gtest wine_tests-cp1252 wine_exec build/win64/tests/wine_tests.exe --gtest_filter='*OnAnyCodePage*'
# The UTF-8 code page (the Windows setting "Use Unicode UTF-8 for worldwide language support"): a
# locale without an ANSI code page (Hindi) gives the Wine processes started under it code page 65001.
# The locale is made into build/ and read through LOCPATH (no change to the system); without it the
# Unix side would fall back to ASCII file names.
[ -f build/locales/hi_IN.UTF-8/LC_CTYPE ] || { mkdir -p build/locales && localedef -i hi_IN -f UTF-8 build/locales/hi_IN.UTF-8 >/dev/null 2>&1; }
LOCPATH=$root/build/locales LC_ALL=hi_IN.UTF-8 LANG=hi_IN.UTF-8 run_gtest wine_tests-utf8 \
  wine_exec build/win64/tests/wine_tests.exe --gtest_filter='*Utf8CodePage*'
wine_stop

stage "the maker's site on nginx: published, served, the real programs under Wine, a load figure"
# A site published from the shipped templates and a newer release of this build, on nginx with the
# repository's configuration; nginx is stopped by the script whatever happens.
scripts/test-site.sh >"$logs/site.log" 2>&1
site_rc=$?
grep -vE '^ok ' "$logs/site.log" | tail -30
s_ok=$(grep -c '^ok ' "$logs/site.log"); s_fail=$(grep -c '^FAIL ' "$logs/site.log")
printf '   %-28s %4d passed, %d failed\n' site "$s_ok" "$s_fail"
passed=$((passed + s_ok)); failed=$((failed + s_fail))
if [ "$site_rc" != 0 ]; then
  [ "$s_fail" = 0 ] && failed=$((failed + 1))
  failures+=(site)
fi
site_pid=$(cat build/site-e2e/nginx/nginx.pid 2>/dev/null)
if [ -n "$site_pid" ] && kill -0 "$site_pid" 2>/dev/null; then
  echo "   nginx was left running"; failed=$((failed + 1)); failures+=(site-nginx-left)
fi

stage "the photo desktop on five screens and scales, and on two monitors, under Wine"
# One counted result per script run; a failure is shown and the later stages still run.
display_stage() {  # name args...
  local name=$1; shift
  if scripts/test-displays.sh "$@" >"$logs/$name.log" 2>&1; then
    passed=$((passed + 1)); printf '   %-28s ok (%s)\n' "$name" "$(tail -1 "$logs/$name.log")"
  else
    failed=$((failed + 1)); failures+=("$name"); cat "$logs/$name.log"
  fi
}
display_stage displays
display_stage two-monitors --two-monitors

stage "read-only program folder under Wine"
# As root, mode bits deny Wine nothing; a read-only bind mount inside a private mount namespace
# gives ERROR_ACCESS_DENIED as a Program Files folder gives a user. The wineserver must start
# inside the namespace, or it would write through its own view of the folder.
ro="$root/build/readonly-prog"
rm -rf "$ro" && mkdir -p "$ro/Menu"
cp build/win64/bin/Renova.exe "$ro/" && cp build/win64/standins/suite_program.exe "$ro/Lumora.exe"
printf '[GLOBAL]\r\nEdition=test\r\nServer=http://%s\r\nPublisher=Lumora Test Signer\r\n' "$LUMORA_TEST_SERVER" >"$ro/Edition.ini"
run_gtest wine_tests-readonly unshare -m bash -c '
  mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" "$1" || exit 1
  touch "$1/probe" 2>/dev/null && { echo "the folder is still writable"; exit 1; }
  source scripts/wine-env.sh && wine_start --private-x
  LUMORA_READONLY_PROG=$(wine_path "$1") wine_exec build/win64/tests/wine_tests.exe --gtest_filter="RenovaReadOnly*"
  rc=$?; wine_stop; exit $rc' readonly "$ro"
for bmp in "$shots"/tests/*.bmp; do
  [ -e "$bmp" ] && /usr/bin/convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"
done
echo "   screenshots: $(ls "$shots/tests" | tr '\n' ' ')"

stage "win32 release build, package and installer"
build win32 installer
# Both releases against the package table: exactly its files, 32-bit (64-bit for the test
# installer), signed with SHA-256, each program with its manifest. A build signed with the test
# certificate verifies against it; a real certificate against the system's roots.
check_release() {  # preset arch setup-name
  local ca=() cert="build/$1/signing/test.crt"
  [ -z "${LUMORA_SIGN_PFX:-}" ] && ca=(--ca "$cert")
  if scripts/check-package.sh "build/$1/package-table.tsv" "build/$1/Lumora-release.zip" "build/$1/$3" \
       --arch "$2" "${ca[@]}"; then
    passed=$((passed + 1))
    printf '   %-28s ok (%s entries, %s: %s bytes)\n' "package-$1" "$(unzip -Z1 "build/$1/Lumora-release.zip" | wc -l)" \
      "$3" "$(stat -c %s "build/$1/$3")"
  else
    failed=$((failed + 1)); failures+=("package-$1")
  fi
}
check_release win32 32 Lumora-setup.exe
check_release win64 64 Lumora-setup-x64.exe
if tests/scripts/check_package_test.sh win64 64 >"$logs/check_package_test.log" 2>&1; then
  passed=$((passed + 1)); printf '   %-28s ok\n' check_package_test
else
  failed=$((failed + 1)); failures+=(check_package_test); cat "$logs/check_package_test.log"
fi
if tests/scripts/sign_test.sh build/win32/helpers/CloseSuite.exe >"$logs/sign_test.log" 2>&1; then
  passed=$((passed + 1)); printf '   %-28s ok\n' sign_test
else
  failed=$((failed + 1)); failures+=(sign_test); cat "$logs/sign_test.log"
fi
stage_end=$(date +%s); printf '   (%ds)\n' $((stage_end - stage_start))

echo "total time: $(( $(date +%s) - total_start ))s"
[ ${#failures[@]} -eq 0 ] || echo "failed: ${failures[*]}"
echo "test: $passed passed, $failed failed"
[ "$failed" = 0 ]
