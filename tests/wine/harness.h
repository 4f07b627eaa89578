#pragma once
// Helpers for the integration tests that drive the real programs under Wine.
#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace lumora::test {

// The folder with the built programs (LUMORA_BIN, a Windows path with trailing backslash) and the
// stand-ins (LUMORA_STANDINS).
std::string ProgramsFolder();
std::string StandinsFolder();

// Polls cond every 20 ms until it holds or the time runs out; true when it held.
bool WaitFor(const std::function<bool()>& cond, std::chrono::milliseconds timeout = std::chrono::seconds(20));

// A started process; killed (with its windows) if still running when destroyed.
class Process {
 public:
  Process() = default;
  ~Process();
  Process(Process&& o) noexcept;
  Process& operator=(Process&& o) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Starts exe with the given argument text (may be empty) and show command.
  static Process Start(const std::string& exe, const std::string& args = std::string(), int show = SW_SHOWNORMAL);
  // A process started by someone else (a program the test drove started it), to wait for or end.
  static Process Open(DWORD pid);
  bool running() const;
  DWORD id() const { return pid_; }
  // Waits for the end; false on time-out. exitCode receives the code.
  bool Wait(std::chrono::milliseconds timeout, DWORD* exitCode = nullptr) const;
  // The process's top-level windows (visible only if asked).
  std::vector<HWND> Windows(bool visibleOnly) const;
  void Kill();

 private:
  HANDLE process_ = nullptr;
  DWORD pid_ = 0;
};

}  // namespace lumora::test
