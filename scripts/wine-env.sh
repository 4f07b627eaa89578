# Sourced by the scripts that run Windows programs: the Wine prefix (created once, cached in the
# build folder), a private Xvfb when asked or when there is no display, and a teardown that ends
# only what we started.
# After sourcing: wine_start [--private-x] [--screen WxH]; wine_exec EXE ARGS...; wine_stop (also on
# EXIT). --screen sizes the private screen when one is started (1280x1024 otherwise). wine_dpi N
# sets the prefix's DPI (96 = 100 %) for the Wine processes started after it.

LUMORA_ROOT=${LUMORA_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
export WINEPREFIX=${WINEPREFIX:-$LUMORA_ROOT/build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
WINE64=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver64
[ -x "$WINESERVER" ] || WINESERVER=$(command -v wineserver || echo /usr/lib/wine/wineserver)
_lumora_xvfb_pid=""

# A bare Xvfb has no window manager: told so, Wine stops waiting up to 2 s (measured) for one to
# acknowledge every window it hides (a message box answered, a dialog ended). Applied once to a
# prefix, also to one made before this setting existed.
_wine_unmanaged() {
  [ -f "$WINEPREFIX/.lumora-unmanaged" ] && return 0
  "$WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || return 1
  "$WINESERVER" -w
  touch "$WINEPREFIX/.lumora-unmanaged"
}

_wine_init_prefix() {
  [ -f "$WINEPREFIX/.lumora-ready" ] && { _wine_unmanaged; return 0; }
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  "$WINE64" wineboot -i >/dev/null 2>&1 || true
  "$WINESERVER" -w
  # Chinese dialog fonts: map the system's Song face names to the CJK font we install.
  # The registry file carries "宋体" as GBK bytes (regedit reads it in the ANSI code page).
  # A crashing test must end at once, not wait behind the crash dialog.
  printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]\r\n"ShowCrashDialog"=dword:00000000\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes]\r\n"SimSun"="WenQuanYi Micro Hei"\r\n"NSimSun"="WenQuanYi Micro Hei"\r\n"\xcb\xce\xcc\xe5"="WenQuanYi Micro Hei"\r\n' > "$WINEPREFIX/lumora-fonts.reg"
  "$WINE64" regedit "$WINEPREFIX/lumora-fonts.reg" >/dev/null 2>&1 || true
  "$WINESERVER" -w
  touch "$WINEPREFIX/.lumora-ready"
  _wine_unmanaged
}

wine_start() {
  local private="" screen=1280x1024
  while [ $# -gt 0 ]; do
    case "$1" in
      --private-x) private=1 ;;
      --screen) screen=$2; shift ;;
    esac
    shift
  done
  if [ -n "$private" ] || [ -z "${DISPLAY:-}" ]; then
    # Xvfb picks the free display itself and writes its number once it accepts clients: two
    # starting at the same moment (parallel shards, other checkouts) never share one.
    local numfile i
    numfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$numfile" >/dev/null 2>&1 &
    _lumora_xvfb_pid=$!
    for i in $(seq 1 200); do
      [ -s "$numfile" ] && break
      kill -0 "$_lumora_xvfb_pid" 2>/dev/null || break
      sleep 0.05
    done
    [ -s "$numfile" ] || { rm -f "$numfile"; echo "wine-env: Xvfb did not start" >&2; return 1; }
    export DISPLAY=":$(tr -dc 0-9 <"$numfile")"
    rm -f "$numfile"
  fi
  trap wine_stop EXIT
  _wine_init_prefix
}

# The system DPI Wine reports (GetDpiForSystem, every monitor's DPI), read at a process's start.
wine_dpi() {
  "$WINE64" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  "$WINESERVER" -w
}

# Runs a Windows program and returns its exit status.
wine_exec() { "$WINE64" "$@"; }

# A Unix path as Wine sees it (drive Z: is the root).
wine_path() { printf 'Z:%s' "$(realpath -m "$1" | tr '/' '\\')"; }

wine_stop() {
  "$WINESERVER" -k >/dev/null 2>&1 || true
  if [ -n "$_lumora_xvfb_pid" ]; then
    kill "$_lumora_xvfb_pid" 2>/dev/null || true
    wait "$_lumora_xvfb_pid" 2>/dev/null || true
    _lumora_xvfb_pid=""
  fi
}
