#pragma once
// What crosses between the suite's programs: file names, window identities, mutexes, posted
// messages and command-line formats. Every program uses these names; none repeats the values.
// A program's private messages are named in that program.
#include <cstdint>

namespace lumora::protocol {

// Program files, relative to the program folder (which ends in a backslash).
inline constexpr char kMainExe[] = "Lumora.exe";
inline constexpr char kHostExe[] = "Duskwall.exe";
inline constexpr char kHostInternalExe[] = "Glowpane.exe";  // the name the shortcut launcher starts
inline constexpr char kMiniBrowserExe[] = "Menu\\Pocketlens.exe";
inline constexpr char kMiniBrowserOwnName[] = "Pocketlens.exe";  // beside the running widget
inline constexpr char kUpdaterExe[] = "Renova.exe";
inline constexpr char kUpdaterNewExe[] = "Renovalt.exe";
inline constexpr char kMenuUpdaterExe[] = "Tabulon.exe";
inline constexpr char kScreensaverFile[] = "Nightveil.scr";
inline constexpr char kPlaceholderExe[] = "Menu\\Hollowframe.exe";  // as the host starts it
inline constexpr char kPlaceholderOwnName[] = "Hollowframe.exe";    // beside the web clip widget
inline constexpr char kMenuFolder[] = "Menu";
inline constexpr char kStagedMenuFolder[] = "Ravelin";
inline constexpr char kShortcutFolder[] = "Shortcut";
inline constexpr char kShortcutExtension[] = ".conf";
inline constexpr char kLauncherPage[] = "Menu\\lumoraTemp.html";

// Window identities: a property with the value 1 on each main window.
inline constexpr wchar_t kPropMain[] = L"lumora.WallPaper";
inline constexpr wchar_t kPropHost[] = L"lumora.Glowpane";
inline constexpr wchar_t kPropMiniBrowser[] = L"lumora.Pocketlens";
inline constexpr wchar_t kPropClip[] = L"lumora.Tessel";

// Registry: the main program writes the generated screensaver page's full path into this value
// under HKEY_CURRENT_USER; the screensaver reads it. The host's logon start is a value of the Run key.
inline constexpr wchar_t kSuiteKey[] = L"Software\\lumora";
inline constexpr wchar_t kScreensaverValue[] = L"screensaver";
// The longest page path the screensaver takes, in characters (its reader holds 260 with the zero).
inline constexpr unsigned kScreensaverPageMaxChars = 259;
inline constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr wchar_t kRunValue[] = L"Duskwall";

// The shell window the host and the clips live under.
inline constexpr wchar_t kShellClass[] = L"Progman";
inline constexpr wchar_t kShellTitle[] = L"Program Manager";
inline constexpr wchar_t kShellViewClass[] = L"SHELLDLL_DefView";

// Named mutexes, created initially owned; finding one already there means a second instance.
inline constexpr wchar_t kMutexMain[] = L"MUTEX_WALLPAPER";
inline constexpr wchar_t kMutexHost[] = L"MUTEX_GLOWPANE";
// The updaters keep one copy at a time with theirs; the installer's closer waits for all four.
inline constexpr wchar_t kMutexUpdater[] = L"MUTEX_RENOVA";
inline constexpr wchar_t kMutexMenuUpdater[] = L"MUTEX_TABULON";

// Posted messages (never sent); wParam 0.
inline constexpr unsigned kWmUser = 0x0400;
inline constexpr unsigned WM_DESKTOP_RELOAD = kWmUser + 213;   // 1237, lParam 0
inline constexpr unsigned WM_SHORTCUT_OPEN = kWmUser + 709;    // 1733, lParam = identifier (signed)
inline constexpr unsigned WM_SHORTCUT_STATE = kWmUser + 1014;  // 2038, lParam = set << 8 | on
static_assert(WM_DESKTOP_RELOAD == 1237 && WM_SHORTCUT_OPEN == 1733 && WM_SHORTCUT_STATE == 2038);

// WM_SHORTCUT_STATE's lParam: bits 8 and up name the set, the low 8 bits switch it.
inline constexpr int kShortcutSetBar = 0;
inline constexpr int kShortcutSetAppBox = 1;
// lParam as the window procedure receives it (LPARAM: pointer-sized, wider than long on Win64).
inline constexpr int ShortcutStateSet(std::intptr_t lParam) { return static_cast<int>(lParam >> 8); }
inline constexpr bool ShortcutStateOn(std::intptr_t lParam) { return (lParam & 0xFF) != 0; }

// Command-line formats (printf), every path built from the starter's own folder.
// Shortcut launcher → mini browser, and mini browser → another one: one formatter for both,
// WidgetCommandLine in base/widget_command.h.
// Shortcut launcher → host when none runs: program folder (with backslash, unquoted), identifier.
inline constexpr char kCmdLauncherHost[] = "%sGlowpane.exe %s";
// Main program → the system's screensaver installation, then the full path of Nightveil.scr.
inline constexpr char kCmdInstallScreensaver[] = "rundll32.exe desk.cpl,InstallScreenSaver ";

}  // namespace lumora::protocol
