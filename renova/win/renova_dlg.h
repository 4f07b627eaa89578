#pragma once
// The progress dialog of the program updater: a worker downloads and checks every entry into the
// staging folder while the dialog shows texts and bars; on success the dialog installs.
#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/win/handles.h"
#include "packages/manifest.h"
#include "packages/staging.h"
#include "ui/win/dialog.h"
#include "ui/win/text_progress.h"

namespace lumora::win {

// What the worker needs, shared with it: a worker still winding down after the dialog has gone
// keeps its own copy alive and, once detached, touches neither the dialog nor the program folder.
struct UpdateJob {
  ManifestMap updates;
  StageSettings settings;
  std::vector<UniqueHandle> closedProcesses;  // waited for before the install, at most 10 s
  HWND dialog = nullptr;
  std::atomic<bool> detached{false};
  StageResult result;  // written by the worker before it sets finished
  // Set by the worker last of all: only then may the dialog read result or install. The finish
  // message itself can come from any process and proves nothing.
  std::atomic<bool> finished{false};
  std::atomic<bool> succeeded{false};  // every entry staged, not cancelled; valid once finished

  // Texts for the dialog's lines (control id, text), handed over under the lock; the text
  // message only says that there are some.
  std::mutex textLock;
  std::vector<std::pair<int, std::wstring>> texts;
};

class CRenovaDlg : public CDialog {
 public:
  CRenovaDlg(std::shared_ptr<UpdateJob> job, std::string programFolder, ManifestMap& local);

  // The process-wide cancel flag of the update worker.
  static std::atomic<long> s_cancel;

 protected:
  BOOL OnInitDialog() override;
  bool OnCommand(int id, int code, HWND control) override;
  void OnTimer(UINT_PTR id) override;
  void OnDestroy() override;
  bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  void AskCancel();
  void Install();
  void ShowQueuedTexts();

  std::shared_ptr<UpdateJob> m_job;
  std::string m_strProgramFolder;
  ManifestMap& m_local;
  CTextProgressCtrl m_fileBar, m_overallBar;
  HICON m_hIcon = nullptr;
  bool m_bWorkerRunning = false;
  bool m_bWorkerNotStarted = false;
  bool m_bCancelled = false;
};

}  // namespace lumora::win
