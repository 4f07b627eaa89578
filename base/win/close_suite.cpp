#include "base/win/close_suite.h"

#include <shlobj.h>
#include <tlhelp32.h>

#include <algorithm>

#include "base/paths.h"
#include "base/protocol.h"
#include "base/win/desktop_background.h"
#include "base/win/shell_windows.h"
#include "base/win/user_pictures.h"
#include "base/win/wstr.h"

namespace lumora::win {
namespace {

constexpr DWORD kPollMs = 100;

class Closer {
 public:
  // Posts WM_QUIT once to a window; keeps a handle on its process (unless it is this one).
  void Quit(HWND hwnd) {
    if (std::find(posted_.begin(), posted_.end(), hwnd) != posted_.end()) return;
    posted_.push_back(hwnd);
    DWORD pid = 0;
    DWORD tid = GetWindowThreadProcessId(hwnd, &pid);
    // The handle is opened before the post, so the process it names is the one asked to quit.
    Keep(pid, OpenProcess(SYNCHRONIZE, FALSE, pid));
    PostMessageW(hwnd, WM_QUIT, 0, 0);
    asked_.push_back(tid);
  }
  // Posts WM_QUIT once to a thread that has not been asked through one of its windows.
  void QuitThread(DWORD tid) {
    if (Asked(tid)) return;
    asked_.push_back(tid);
    PostThreadMessageW(tid, WM_QUIT, 0, 0);
  }
  bool Asked(DWORD tid) const { return std::find(asked_.begin(), asked_.end(), tid) != asked_.end(); }
  // Takes over h (which names pid) unless that process is already kept or is this one.
  void Keep(DWORD pid, HANDLE h) {
    UniqueHandle owned(h);
    if (!pid || !owned || pid == GetCurrentProcessId() || Kept(pid)) return;
    pids_.push_back(pid);
    result.processes.push_back(std::move(owned));
  }
  bool Kept(DWORD pid) const { return std::find(pids_.begin(), pids_.end(), pid) != pids_.end(); }
  // Forgets the processes that have ended, so that a new one with a reused id is seen again.
  void DropEnded() {
    for (size_t i = result.processes.size(); i-- > 0;) {
      if (WaitForSingleObject(result.processes[i].get(), 0) == WAIT_TIMEOUT) continue;
      result.processes.erase(result.processes.begin() + static_cast<std::ptrdiff_t>(i));
      pids_.erase(pids_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }

  ClosedPrograms result;

 private:
  std::vector<HWND> posted_;
  std::vector<DWORD> asked_;  // threads
  std::vector<DWORD> pids_;  // in the order of result.processes
};

// The program updater asks the visible widgets only; the installer's close asks every one.
void AskIdentified(Closer& closer, bool hiddenWidgetsToo) {
  for (HWND hwnd : FindVisibleTopLevel(protocol::kPropMain)) {
    closer.result.mainWasRunning = true;
    closer.Quit(hwnd);
  }
  for (HWND hwnd : hiddenWidgetsToo ? FindTopLevel(protocol::kPropMiniBrowser)
                                    : FindVisibleTopLevel(protocol::kPropMiniBrowser))
    closer.Quit(hwnd);
  // The host and the clips live in the shell's desktop, wherever it keeps its view, or top-level.
  for (const wchar_t* prop : {protocol::kPropHost, protocol::kPropClip}) {
    for (HWND hwnd : FindSuiteWindows(prop)) {
      if (prop == protocol::kPropHost) closer.result.hostWasRunning = true;
      closer.Quit(hwnd);
    }
  }
}

std::wstring LongForm(const std::wstring& path) {
  DWORD n = GetLongPathNameW(path.c_str(), nullptr, 0);
  if (n == 0) return path;
  std::wstring out(n, L'\0');
  n = GetLongPathNameW(path.c_str(), out.data(), n);
  if (n == 0 || n >= out.size()) return path;
  out.resize(n);
  return out;
}

std::string ImageOf(HANDLE process) {
  std::wstring buf(32768, L'\0');
  DWORD n = static_cast<DWORD>(buf.size());
  if (!QueryFullProcessImageNameW(process, 0, buf.data(), &n)) return std::string();
  buf.resize(n);
  return U8(buf);
}

// This process and the ones that started it: the installer waits for this closer, so they must
// not be waited for in turn (the uninstaller in the program folder waits for its temporary copy).
std::vector<DWORD> SelfAndStarters(const std::vector<PROCESSENTRY32W>& all) {
  std::vector<DWORD> chain{GetCurrentProcessId()};
  for (size_t depth = 0; depth < 8; ++depth) {
    auto it = std::find_if(all.begin(), all.end(), [&](const PROCESSENTRY32W& p) { return p.th32ProcessID == chain.back(); });
    if (it == all.end() || !it->th32ParentProcessID ||
        std::find(chain.begin(), chain.end(), it->th32ParentProcessID) != chain.end())
      break;
    chain.push_back(it->th32ParentProcessID);
  }
  return chain;
}

std::vector<PROCESSENTRY32W> AllProcesses() {
  std::vector<PROCESSENTRY32W> all;
  UniqueHandle snap(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snap) return all;
  PROCESSENTRY32W pe{};
  pe.dwSize = sizeof pe;
  for (BOOL ok = Process32FirstW(snap.get(), &pe); ok; ok = Process32NextW(snap.get(), &pe)) all.push_back(pe);
  return all;
}

struct WindowsOf {
  DWORD pid;
  std::vector<HWND> windows;
};

BOOL CALLBACK CollectWindowsOf(HWND hwnd, LPARAM param) {
  auto* w = reinterpret_cast<WindowsOf*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid == w->pid) w->windows.push_back(hwnd);
  return TRUE;
}

BOOL CALLBACK FindProgressBar(HWND hwnd, LPARAM param) {
  wchar_t cls[64] = {};
  GetClassNameW(hwnd, cls, 64);
  if (_wcsicmp(cls, L"msctls_progress32") != 0) return TRUE;
  *reinterpret_cast<bool*>(param) = true;
  return FALSE;
}

// A process of the suite without an identity is asked once per thread that has top-level windows
// (a prompt, a message box, a widget's window as it appears); one that shows a progress bar is
// changing files and is only awaited. One without windows (the menu updater downloading) ends by
// itself and is awaited too.
void AskUnidentified(Closer& closer, DWORD pid) {
  WindowsOf found{pid, {}};
  EnumWindows(CollectWindowsOf, reinterpret_cast<LPARAM>(&found));
  for (HWND hwnd : found.windows) {
    bool busy = false;
    EnumChildWindows(hwnd, FindProgressBar, reinterpret_cast<LPARAM>(&busy));
    if (busy) return;
  }
  for (HWND hwnd : found.windows) closer.QuitThread(GetWindowThreadProcessId(hwnd, nullptr));
}

void AskFromFolder(Closer& closer, const std::string& folder) {
  std::vector<PROCESSENTRY32W> all = AllProcesses();
  std::vector<DWORD> skip = SelfAndStarters(all);
  for (const PROCESSENTRY32W& pe : all) {
    DWORD pid = pe.th32ProcessID;
    if (!pid || std::find(skip.begin(), skip.end(), pid) != skip.end()) continue;
    UniqueHandle h(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!h) continue;
    std::string image = ImageOf(h.get());
    if (image.empty() || !LiesInside(image, folder)) continue;
    closer.Keep(pid, h.release());
    AskUnidentified(closer, pid);
  }
}

// A single-instance mutex exists while its program runs: the main program and the host before
// their windows carry the identity, and the updaters, which have none.
bool AnySuiteMutex() {
  for (const wchar_t* name : {protocol::kMutexMain, protocol::kMutexHost, protocol::kMutexUpdater,
                              protocol::kMutexMenuUpdater}) {
    UniqueHandle m(OpenMutexW(SYNCHRONIZE, FALSE, name));
    // One made by a program run as administrator exists too, though this user may not open it.
    if (m || GetLastError() == ERROR_ACCESS_DENIED) return true;
  }
  return false;
}

}  // namespace

ClosedPrograms CloseSuitePrograms() {
  Closer closer;
  AskIdentified(closer, false);
  return std::move(closer.result);
}

bool CloseSuite(const std::string& programFolder, DWORD timeoutMs) {
  Closer closer;
  const DWORD start = GetTickCount();
  for (;;) {
    // Done only when everything known had ended before a look that then finds nothing: a program
    // may start another just before it ends (the program updater restarts what it closed).
    closer.DropEnded();
    bool quiet = closer.result.processes.empty() && !AnySuiteMutex();
    AskIdentified(closer, true);
    if (!programFolder.empty()) AskFromFolder(closer, programFolder);
    closer.DropEnded();
    std::vector<HANDLE> running;
    for (const UniqueHandle& h : closer.result.processes) running.push_back(h.get());
    if (quiet && running.empty() && !AnySuiteMutex()) return true;
    DWORD elapsed = GetTickCount() - start;
    if (elapsed >= timeoutMs) return false;
    DWORD slice = std::min(kPollMs, timeoutMs - elapsed);
    if (running.empty()) {
      if (!AnySuiteMutex()) continue;  // all ended meanwhile: look again at once
      Sleep(slice);
    } else {
      if (running.size() > MAXIMUM_WAIT_OBJECTS) running.resize(MAXIMUM_WAIT_OBJECTS);
      WaitForMultipleObjects(static_cast<DWORD>(running.size()), running.data(), FALSE, slice);
    }
  }
}

bool LiesInside(const std::string& path, const std::string& folder) {
  if (path.empty() || folder.empty()) return false;
  return IsSameOrInside(U8(LongForm(W(path))), U8(LongForm(W(folder))));
}

bool RestoreWallpaperOutside(const std::string& programFolder, const std::string& mark,
                             const std::optional<wallpaper::Background>& saved, const std::string& composed) {
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  bool changed = false;
  {
    DesktopBackground desktop;
    const wallpaper::Background current = desktop.Read();
    // The plans compare paths as text: both in their long forms (the system may report a short
    // 8.3 path, the installer pass one).
    wallpaper::Background seen = current;
    for (wallpaper::MonitorPicture& m : seen.pictures)
      if (!m.picture.empty()) m.picture = U8(LongForm(W(m.picture)));
    const std::string folder = U8(LongForm(W(programFolder)));
    const std::string own = U8(LongForm(W(composed)));
    wallpaper::RestorePlan plan = wallpaper::PlanUninstall(mark, saved, seen, {folder, "", own});
    if (!plan.steps.empty()) {
      // Made only now: a picture to put back may have to be copied out of the folder.
      plan = wallpaper::PlanUninstall(mark, saved, seen, {folder, UserPictureFolder(), own});
      MakeCopies(plan.copies);
      desktop.Carry(plan.steps, true);
      changed = true;
    }
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return changed;
}

bool RemoveScreensaverInside(const std::string& programFolder) {
  constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";
  constexpr wchar_t kValue[] = L"SCRNSAVE.EXE";
  wchar_t value[MAX_PATH * 2] = {};
  DWORD bytes = sizeof(value) - sizeof(wchar_t);
  if (RegGetValueW(HKEY_CURRENT_USER, kDesktopKey, kValue, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                   nullptr, value, &bytes) != ERROR_SUCCESS)
    return false;
  std::wstring path = value;
  if (path.size() >= 2 && path.front() == L'"' && path.back() == L'"') path = path.substr(1, path.size() - 2);
  if (!LiesInside(U8(path), programFolder)) return false;
  SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kDesktopKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return false;
  LONG rc = RegDeleteValueW(key, kValue);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

}  // namespace lumora::win
