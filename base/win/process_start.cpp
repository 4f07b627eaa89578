#include "base/win/process_start.h"

#include "base/win/wstr.h"

namespace lumora::win {
namespace {

bool Start(const std::wstring& application, std::wstring commandLine, int show) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = static_cast<WORD>(show);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(application.empty() ? nullptr : application.c_str(), &commandLine[0], nullptr, nullptr, FALSE,
                      0, nullptr, nullptr, &si, &pi))
    return false;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}

}  // namespace

bool StartProgram(const std::string& application, int show, const std::string& arguments) {
  std::wstring app = W(application);
  std::wstring line = L"\"" + app + L"\"";
  if (!arguments.empty()) line += L" " + W(arguments);
  return Start(app, line, show);
}

bool StartHidden(const std::wstring& application, std::wstring commandLine) {
  if (application.empty()) return false;
  return Start(application, std::move(commandLine), SW_HIDE);
}

}  // namespace lumora::win
