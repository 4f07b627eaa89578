#include "base/win/processes.h"

#include <shellapi.h>

#include "base/win/wstr.h"

namespace lumora::win {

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
