// The program updater: compares the server's manifest with "version.xml", asks, closes the suite,
// downloads and checks everything into the staging folder, installs it all or nothing and starts
// again what it closed.
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include "base/clock.h"
#include "base/files.h"
#include "base/paths.h"
#include "base/protocol.h"
#include "base/win/handles.h"
#include "base/win/process_start.h"
#include "base/win/shell_windows.h"
#include "base/win/wstr.h"
#include "packages/identity.h"
#include "packages/install.h"
#include "packages/staging.h"
#include "packages/update_texts.h"
#include "packages/win/identity_readers.h"
#include "base/win/close_suite.h"
#include "renova_dlg.h"

namespace {

using namespace lumora;

constexpr const wchar_t* kMutex = protocol::kMutexUpdater;
constexpr char kManifestName[] = "version.xml";
constexpr char kManifestDownload[] = "_lumora_version.xml";
constexpr char kPackageName[] = "_lumora.zip";
constexpr char kStagingName[] = "_lumora";
constexpr char kNoRightsText[] =
    "本次更新需要写入程序文件夹的权限，请以管理员身份运行程序文件夹中的Renova.exe，可以在下次运行软件时尝试更新。";

// The suite's programs run from the files a recovery puts back: with one of them open, the
// recovery would fail halfway or change files under a running program. It is then left to the
// install, which runs once the suite has been closed and waited for.
bool SuiteIsOpen() {
  for (const wchar_t* mutex : {protocol::kMutexMain, protocol::kMutexHost}) {
    if (win::UniqueHandle held{OpenMutexW(SYNCHRONIZE, FALSE, mutex)}) return true;
  }
  for (const wchar_t* identity :
       {protocol::kPropMain, protocol::kPropHost, protocol::kPropMiniBrowser, protocol::kPropClip}) {
    if (!win::FindSuiteWindows(identity).empty()) return true;
  }
  return false;
}

bool CanWriteEverywhere(const std::string& programFolder, const ManifestMap& updates) {
  for (const std::string& folder : FoldersWrittenInto(programFolder, updates)) {
    if (!CanCreateFileIn(folder)) return false;
  }
  return true;
}

int Run() {
  std::string folder = win::ProgramFolder();
  std::string manifestFile = JoinPath(folder, kManifestName);
  if (!SuiteIsOpen()) RecoverInterruptedInstall(folder, manifestFile);

  ClientIdentity id = win::ReadClientIdentity(false);
  std::string temp = TempFolder();
  std::string manifestDownload = temp + kManifestDownload;
  auto job = std::make_shared<win::UpdateJob>();
  job->settings.stagingFolder = temp + kStagingName;
  job->settings.packagePath = temp + kPackageName;
  job->settings.publisher = ReadPublisher(folder);
  auto cleanUp = [&] {
    files::DeleteTree(manifestDownload);
    files::DeleteTree(job->settings.packagePath);
  };

  ManifestMap local;
  ReadLocalManifest(manifestFile, local);
  if (!DownloadRemoteManifest(UpdateManifestUrl(ReadServerBase(folder), id), manifestDownload, job->updates)) {
    cleanUp();
    return 0;
  }
  SelectUpdates(job->updates, local);
  if (job->updates.empty()) {
    cleanUp();
    return 0;
  }
  // At logon the prompt would otherwise open behind the user's windows.
  if (MessageBoxW(nullptr, W(texts::kUpdatePrompt).c_str(), W(texts::kUpdatePromptCaption).c_str(),
                  MB_YESNO | MB_ICONINFORMATION | MB_SETFOREGROUND | MB_TOPMOST) != IDYES) {
    cleanUp();
    return 0;
  }
  if (!CanWriteEverywhere(folder, job->updates)) {
    MessageBoxW(nullptr, W(kNoRightsText).c_str(), W(texts::kCaptionError).c_str(),
                MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
    cleanUp();
    return 0;
  }

  win::ClosedPrograms closed = win::CloseSuitePrograms();
  bool restartMain = closed.mainWasRunning, restartHost = closed.hostWasRunning;
  job->closedProcesses = std::move(closed.processes);
  {
    win::CRenovaDlg dlg(job, folder, local);
    dlg.DoModal();
  }
  cleanUp();
  // The last act, so that a restarted host can mostly swap in a new updater at once.
  if (restartMain) win::StartProgram(JoinPath(folder, protocol::kMainExe), SW_HIDE);
  if (restartHost) win::StartProgram(JoinPath(folder, protocol::kHostExe), SW_HIDE);
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  lumora::win::UniqueHandle mutex(CreateMutexW(nullptr, TRUE, kMutex));
  if (!mutex || GetLastError() == ERROR_ALREADY_EXISTS) return 0;  // one copy at a time
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  OleInitialize(nullptr);
  return Run();  // a cancelled worker may still be in a download: the process end stops it
}
