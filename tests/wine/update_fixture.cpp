#include "tests/wine/update_fixture.h"

#include <tlhelp32.h>

#include <cstdlib>

#include "base/files.h"
#include "base/paths.h"
#include "base/protocol.h"
#include "base/text.h"
#include "base/win/shell_windows.h"
#include "base/win/wstr.h"
#include "tests/support/standin_client.h"

namespace lumora::test {

static size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::string SignedFolder() {
  const char* s = std::getenv("LUMORA_SIGNED");
  return s && *s ? std::string(s) : std::string();
}

SuiteFolder::SuiteFolder(const std::string& existing) {
  serverLogMark_ = StandinLog().size();
  log_ = dir_ / "suite.log";
  SetEnvironmentVariableW(L"LUMORA_SUITE_LOG", W(log_).c_str());
  if (!existing.empty()) {
    prog_ = existing;
    return;
  }
  prog_ = dir_ / "Program Files\\Lumora\\";
  files::CreateFolders(prog_ + "Menu");
  files::CopyTree(ProgramsFolder() + "Renova.exe", prog_ + "Renova.exe");
  files::CopyTree(ProgramsFolder() + "Tabulon.exe", prog_ + "Tabulon.exe");
  for (const char* rel : {"Lumora.exe", "Duskwall.exe", "Menu\\Pocketlens.exe", "Menu\\Tessel.exe"})
    files::CopyTree(StandinsFolder() + "suite_program.exe", prog_ + rel);
  files::WriteAll(prog_ + "Edition.ini", "[GLOBAL]\r\nEdition=test\r\nServer=" + StandinBase() +
                                             "\r\nPublisher=" + kSignerSubject + "\r\n");
}

void EndProcessesIn(const std::string& folder) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == GetCurrentProcessId()) continue;
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE, FALSE,
                           entry.th32ProcessID);
    if (!h) continue;
    wchar_t image[MAX_PATH * 2];
    DWORD size = MAX_PATH * 2;
    if (QueryFullProcessImageNameW(h, 0, image, &size) && files::IsSameOrInsideOnDisk(U8(image), folder)) {
      TerminateProcess(h, 0);
      WaitForSingleObject(h, 5000);
    }
    CloseHandle(h);
  }
  CloseHandle(snapshot);
}

SuiteFolder::~SuiteFolder() {
  EndSuite();
  if (!prog_.empty()) EndProcessesIn(prog_);
  SetEnvironmentVariableW(L"LUMORA_SUITE_LOG", nullptr);
}

std::string SuiteFolder::Serve(const std::string& name, const std::string& body, int status, int chunkDelayMs,
                               long long dropAfter) {
  static int n = 0;
  std::string path = "/t/updaters/" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(n++) + "-" + name;
  StandinAnswer(path, body, status, chunkDelayMs, dropAfter);
  return StandinBase() + path;
}

void SuiteFolder::SetManifest(const std::string& serverPath, const std::vector<Offer>& offers) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<files>\n";
  for (const Offer& o : offers) {
    xml += "<file><path>" + o.path + "</path><version>" + o.version + "</version><url" +
           (o.zip ? " zip=\"true\"" : "") + ">" + o.url + "</url><size>" + std::to_string(o.size) +
           "</size><md5>" + o.md5 + "</md5></file>\n";
  }
  StandinAnswer(serverPath, xml + "</files>\n");
}

DWORD SuiteFolder::StartProgram(const std::string& rel, const std::string& args) {
  size_t before = Count(SuiteLog(), FileNameOf(rel) + " start");
  Process p = Process::Start(prog_ + rel, args);
  DWORD pid = p.id();
  if (!pid) return 0;
  WaitFor([&] { return Count(SuiteLog(), FileNameOf(rel) + " start") > before; });
  // Ready once its window carries its identity, where the updater looks for it.
  std::string name = AsciiLower(FileNameOf(rel));
  const wchar_t* prop = name == "duskwall.exe"     ? protocol::kPropHost
                        : name == "tessel.exe"     ? protocol::kPropClip
                        : name == "pocketlens.exe" ? protocol::kPropMiniBrowser
                                                   : protocol::kPropMain;
  WaitFor([&] {
    std::vector<HWND> all = win::FindSuiteWindows(prop);
    for (HWND hwnd : all) {
      DWORD owner = 0;
      GetWindowThreadProcessId(hwnd, &owner);
      if (owner == pid) return true;
    }
    return false;
  });
  // Kept: a Process ends its program when it goes, and the updater must find this one running.
  started_.push_back(std::move(p));
  return pid;
}

std::string SuiteFolder::SuiteLog() const { return Read(log_); }

std::string SuiteFolder::ServerRequests() const {
  std::string all = StandinLog();
  std::string since = all.size() > serverLogMark_ ? all.substr(serverLogMark_) : std::string();
  std::string out;
  size_t start = 0;
  while (start < since.size()) {
    size_t end = since.find('\n', start);
    std::string line = since.substr(start, end - start);
    if (line.rfind("GET ", 0) == 0 && line.find("/__") == std::string::npos) out += line + "\n";
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

void SuiteFolder::EndSuite() {
  for (const wchar_t* prop : {protocol::kPropMain, protocol::kPropHost, protocol::kPropMiniBrowser, protocol::kPropClip}) {
    std::vector<HWND> all = win::FindSuiteWindows(prop);
    for (HWND hwnd : all) {
      DWORD pid = 0;
      GetWindowThreadProcessId(hwnd, &pid);
      if (HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)) {
        TerminateProcess(h, 0);
        WaitForSingleObject(h, 5000);
        CloseHandle(h);
      }
    }
  }
}

namespace {
struct CaptionWalk {
  DWORD pid;
  std::string caption;
  HWND found;
};
BOOL CALLBACK FindCaption(HWND hwnd, LPARAM lp) {
  CaptionWalk* w = reinterpret_cast<CaptionWalk*>(lp);
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  if (owner == w->pid && IsWindowVisible(hwnd) && WindowText(hwnd) == w->caption) {
    w->found = hwnd;
    return FALSE;
  }
  return TRUE;
}
}  // namespace

HWND WindowOf(DWORD pid, const std::string& caption) {
  CaptionWalk walk{pid, caption, nullptr};
  EnumWindows(FindCaption, reinterpret_cast<LPARAM>(&walk));
  return walk.found;
}

MessageBoxInfo WaitForBox(DWORD pid, int timeoutMs) {
  MessageBoxInfo info;
  // A box is found while it is being made; it takes a click only once it shows its text.
  WaitFor([&] { return (info = FindMessageBox(pid)).hwnd && IsWindowVisible(info.hwnd) && !info.text.empty(); },
          std::chrono::milliseconds(timeoutMs));
  if (!info.hwnd || info.text.empty()) return MessageBoxInfo();
  return info;
}

}  // namespace lumora::test
