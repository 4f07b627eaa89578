// Shortcut.exe: opens one shortcut of the menu layer and ends. No window of its own; the only
// feedback is a warning box when the command line or the shortcut file is wrong. Exit code 0.
#include <windows.h>

#include <optional>
#include <string>

#include "base/ansi.h"
#include "base/files.h"
#include "base/numbers.h"
#include "base/paths.h"
#include "base/protocol.h"
#include "base/win/shell_windows.h"
#include "base/win/wstr.h"
#include "shortcut/launcher.h"

namespace {

using namespace lumora;

void Warn(const char* text) {
  MessageBoxW(nullptr, W(text).c_str(), W(launcher::kCaption).c_str(), MB_OK | MB_ICONWARNING);
}

// The short (8.3) form where the file system has one; the long path where it has none.
std::wstring ShortPath(const std::wstring& path) {
  wchar_t buf[MAX_PATH + 1];
  DWORD n = GetShortPathNameW(path.c_str(), buf, MAX_PATH + 1);
  return n > 0 && n <= MAX_PATH ? std::wstring(buf, n) : path;
}

// Started with the application named, so a blank in an unquoted path cannot start another
// program ("C:\Program.exe" for "C:\Program Files\...").
void Start(const std::wstring& app, const std::wstring& commandLine) {
  std::wstring cmd = commandLine;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_HIDE;  // the widget and the host show their own windows
  PROCESS_INFORMATION pi{};
  if (CreateProcessW(app.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
}

void Run() {
  const std::string folder = win::ProgramFolder();
  const std::string id = launcher::IdentifierFromCommandLine(U8(GetCommandLineW()));
  if (!IsDecimalInt32(id)) {  // it names a file: nothing else may reach the path
    Warn(launcher::kBadArgument);
    return;
  }
  std::optional<std::string> text;
  std::string bytes;
  const std::string conf = JoinPath(JoinPath(folder, protocol::kShortcutFolder), id + protocol::kShortcutExtension);
  if (files::ReadAll(conf, bytes)) text = std::move(bytes);
  launcher::Plan plan = launcher::PlanShortcut(text);
  if (plan.error) {
    Warn(plan.error);
    return;
  }
  if (plan.menu) {
    // The host reads the file itself; it is told the identifier it was started for.
    if (HWND host = win::FindHostWindow()) {
      PostMessageW(host, protocol::WM_SHORTCUT_OPEN, 0, static_cast<LPARAM>(static_cast<LONG>(AtoiLike(id))));
      return;
    }
    // The package ships the host once, as Duskwall.exe; the old name only where that is missing.
    std::string exe = protocol::kHostExe;
    if (!files::IsFile(folder + exe)) exe = protocol::kHostInternalExe;
    Start(W(folder + exe), W(launcher::HostCommandLine(folder, exe, id)));
    return;
  }
  const std::wstring widgetExe = W(folder + protocol::kMiniBrowserExe);
  const std::string shortExe = U8(ShortPath(widgetExe));
  for (const launcher::Widget& w : plan.widgets) {
    std::string source = FromAnsi(w.source);
    if (!w.pageFile.empty()) {
      const std::string page = folder + w.pageFile;
      if (!files::WriteAll(page, w.page)) continue;
      source = U8(ShortPath(W(page)));  // sent as a file: address
    }
    Start(widgetExe, W(launcher::WidgetCommandLine(shortExe, source, w.width, w.height)));
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  Run();
  return 0;
}
