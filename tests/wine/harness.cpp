#include "tests/wine/harness.h"

#include <thread>

#include "base/win/wstr.h"

namespace lumora::test {

static std::string EnvFolder(const char* name) {
  const char* v = std::getenv(name);
  std::string s = v ? v : "";
  if (!s.empty() && s.back() != '\\') s += '\\';
  return s;
}

std::string ProgramsFolder() { return EnvFolder("LUMORA_BIN"); }
std::string StandinsFolder() { return EnvFolder("LUMORA_STANDINS"); }

bool WaitFor(const std::function<bool()>& cond, std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (cond()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

Process::~Process() { Kill(); }

Process::Process(Process&& o) noexcept : process_(o.process_), pid_(o.pid_) {
  o.process_ = nullptr;
  o.pid_ = 0;
}

Process& Process::operator=(Process&& o) noexcept {
  if (this != &o) {
    Kill();
    process_ = o.process_;
    pid_ = o.pid_;
    o.process_ = nullptr;
    o.pid_ = 0;
  }
  return *this;
}

Process Process::Start(const std::string& exe, const std::string& args, int show) {
  Process p;
  std::wstring cmd = L"\"" + W(exe) + L"\"";
  if (!args.empty()) cmd += L" " + W(args);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = static_cast<WORD>(show);
  PROCESS_INFORMATION pi{};
  if (CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    CloseHandle(pi.hThread);
    p.process_ = pi.hProcess;
    p.pid_ = pi.dwProcessId;
  }
  return p;
}

Process Process::Open(DWORD pid) {
  Process p;
  p.process_ = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (p.process_) p.pid_ = pid;
  return p;
}

bool Process::running() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

bool Process::Wait(std::chrono::milliseconds timeout, DWORD* exitCode) const {
  if (!process_) return false;
  if (WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) return false;
  if (exitCode) GetExitCodeProcess(process_, exitCode);
  return true;
}

namespace {
struct WindowWalk {
  DWORD pid;
  bool visibleOnly;
  std::vector<HWND> found;
};
BOOL CALLBACK CollectOfProcess(HWND hwnd, LPARAM lParam) {
  auto* walk = reinterpret_cast<WindowWalk*>(lParam);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid == walk->pid && (!walk->visibleOnly || IsWindowVisible(hwnd))) walk->found.push_back(hwnd);
  return TRUE;
}
}  // namespace

std::vector<HWND> Process::Windows(bool visibleOnly) const {
  WindowWalk walk{pid_, visibleOnly, {}};
  if (pid_) EnumWindows(CollectOfProcess, reinterpret_cast<LPARAM>(&walk));
  return walk.found;
}

void Process::Kill() {
  if (!process_) return;
  if (running()) {
    TerminateProcess(process_, 1);
    WaitForSingleObject(process_, 5000);
  }
  CloseHandle(process_);
  process_ = nullptr;
  pid_ = 0;
}

}  // namespace lumora::test
