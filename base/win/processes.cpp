#include "base/win/processes.h"

#include <shellapi.h>

#include "base/win/wstr.h"

namespace lumora::win {

bool StartProgram(const std::string& path, int show) {
  std::wstring app = W(path);
  std::wstring cmd = L"\"" + app + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = static_cast<WORD>(show);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(app.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}

bool ShellOpen(const std::string& target, int show) {
  return reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", W(target).c_str(), nullptr, nullptr, show)) > 32;
}

void ShowDesktop() {
  keybd_event(VK_LWIN, 0, 0, 0);
  keybd_event('D', 0, 0, 0);
  keybd_event(VK_LWIN, 0, KEYEVENTF_KEYUP, 0);
  keybd_event('D', 0, KEYEVENTF_KEYUP, 0);
}

}  // namespace lumora::win
