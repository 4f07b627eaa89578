// Stand-in for a program of the suite that the program updater closes and restarts. Copied as
// "Lumora.exe", "Duskwall.exe", "Menu\Pocketlens.exe" or "Menu\Tessel.exe", it marks one window
// with that program's identity and places it where the program would: the host and the clips as
// children of the shell's desktop view when there is a shell window, top-level otherwise.
//
//   <name>.exe [--hidden] [--exit-delay MS] [--hold FILE] [--no-identity] [--window-after MS]
//              [--no-window] [--progress] [--end-after MS [--then EXE]]
//
// --hidden keeps the window invisible; --exit-delay lets it live on that long after WM_QUIT;
// --hold keeps FILE open (no sharing) until the process ends. The programs that carry no identity
// (the updaters at their prompt or at work, the launcher, a widget not shown yet) are played with
// --no-identity (a plain window), --window-after (its window comes that late), --no-window (none at
// all, as the menu updater downloading), --progress (a progress bar in the window, as the program
// updater installing) and --end-after (it ends by itself that long after its start), after which
// --then starts the program EXE (beside it) as the program updater restarts what it closed. It appends
// to the file named by the environment variable LUMORA_SUITE_LOG (else "<own path>.log"), one line
// each, its file name first: "<name> start <show command> <command line>" at start, "<name> quit"
// when WM_QUIT arrives, "<name> end" when it ends by itself.
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "base/protocol.h"
#include "base/win/shell_windows.h"
#include "base/win/wstr.h"

namespace {

std::wstring g_log;
std::string g_name;

void Log(const std::string& line) {
  HANDLE f = CreateFileW(g_log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  std::string text = g_name + " " + line + "\n";
  DWORD written = 0;
  WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(f);
}

std::wstring Option(const std::wstring& cmd, const std::wstring& name) {
  size_t at = cmd.find(name);
  if (at == std::wstring::npos) return std::wstring();
  size_t start = at + name.size() + 1;
  if (start >= cmd.size()) return std::wstring();
  if (cmd[start] == L'"') {
    size_t end = cmd.find(L'"', start + 1);
    return cmd.substr(start + 1, end == std::wstring::npos ? std::wstring::npos : end - start - 1);
  }
  size_t end = cmd.find(L' ', start);
  return cmd.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
}

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

DWORD Number(const std::wstring& text) { return text.empty() ? 0 : static_cast<DWORD>(_wtoi(text.c_str())); }

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  g_log = std::wstring(self) + L".log";
  wchar_t env[MAX_PATH];
  if (GetEnvironmentVariableW(L"LUMORA_SUITE_LOG", env, MAX_PATH) - 1u < MAX_PATH - 1u) g_log = env;
  std::wstring cmd = GetCommandLineW();
  STARTUPINFOW si{};
  si.cb = sizeof si;
  GetStartupInfoW(&si);
  int shown = (si.dwFlags & STARTF_USESHOWWINDOW) ? si.wShowWindow : SW_SHOWDEFAULT;
  std::wstring name = self;
  name = name.substr(name.find_last_of(L'\\') + 1);
  g_name = lumora::U8(name);
  Log("start " + std::to_string(shown) + " " + lumora::U8(cmd));
  const wchar_t* prop = lumora::protocol::kPropMain;
  bool underShell = false;
  if (_wcsicmp(name.c_str(), L"Duskwall.exe") == 0) {
    prop = lumora::protocol::kPropHost;
    underShell = true;
  } else if (_wcsicmp(name.c_str(), L"Tessel.exe") == 0) {
    prop = lumora::protocol::kPropClip;
    underShell = true;
  } else if (_wcsicmp(name.c_str(), L"Pocketlens.exe") == 0) {
    prop = lumora::protocol::kPropMiniBrowser;
  }

  HANDLE held = INVALID_HANDLE_VALUE;
  std::wstring hold = Option(cmd, L"--hold");
  if (!hold.empty())
    held = CreateFileW(hold.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  std::wstring delay = Option(cmd, L"--exit-delay");
  bool hidden = cmd.find(L"--hidden") != std::wstring::npos;
  if (cmd.find(L"--no-identity") != std::wstring::npos) prop = nullptr;
  const DWORD started = GetTickCount();
  const DWORD endAfter = Number(Option(cmd, L"--end-after"));

  if (cmd.find(L"--no-window") != std::wstring::npos) {
    Sleep(endAfter);
    Log("end");
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    return 0;
  }
  if (DWORD late = Number(Option(cmd, L"--window-after"))) Sleep(late);

  WNDCLASSW wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.lpszClassName = L"LumoraSuiteStandin";
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  RegisterClassW(&wc);
  HWND parent = nullptr;
  if (underShell) {
    parent = lumora::win::ReadShellDesktop().view;
  }
  DWORD style = parent ? WS_CHILD : WS_OVERLAPPEDWINDOW;
  HWND hwnd = CreateWindowExW(0, wc.lpszClassName, name.c_str(), style, 10, 10, 200, 100, parent, nullptr, instance, nullptr);
  if (prop) SetPropW(hwnd, prop, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(1)));
  if (cmd.find(L"--progress") != std::wstring::npos) {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&icc);
    CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, 10, 10, 150, 16, hwnd, nullptr, instance, nullptr);
  }
  if (!hidden) ShowWindow(hwnd, SW_SHOWNOACTIVATE);

  // Ends by itself: a timer that checks the time since the start.
  if (endAfter) SetTimer(hwnd, 1, 50, nullptr);
  MSG msg;
  bool ended = false;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_TIMER && endAfter && GetTickCount() - started >= endAfter) {
      ended = true;
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  Log(ended ? "end" : "quit");
  std::wstring then = Option(cmd, L"--then");
  if (ended && !then.empty()) {
    std::wstring exe = std::wstring(self).substr(0, std::wstring(self).find_last_of(L'\\') + 1) + then;
    std::wstring line = L"\"" + exe + L"\"";
    STARTUPINFOW start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION pi{};
    if (CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &pi)) {
      CloseHandle(pi.hThread);
      CloseHandle(pi.hProcess);
    }
  }
  if (!delay.empty()) Sleep(static_cast<DWORD>(_wtoi(delay.c_str())));
  if (prop) RemovePropW(hwnd, prop);
  DestroyWindow(hwnd);
  if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
  return 0;
}
