#pragma once
// The template download dialog (169): a worker downloads and installs the chosen templates while
// the dialog shows its texts and bars. The worker never calls a window: it posts what changed,
// and once the dialog has gone it posts nothing and installs nothing more.
#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "packages/template_download.h"
#include "ui/win/dialog.h"
#include "ui/win/text_progress.h"

namespace lumora::win {

// What the worker needs, shared with it: it outlives the dialog when a cancel ends the dialog
// while the server sends nothing.
struct TemplateUpdateJob {
  std::vector<TemplateOffer> list;
  std::string templateFolder;
  HWND dialog = nullptr;
  std::atomic<bool> detached{false};
  std::atomic<int> installed{0};
  std::atomic<int> failures{0};
};

class CTemplateUpdateDlg : public CDialog {
 public:
  explicit CTemplateUpdateDlg(std::shared_ptr<TemplateUpdateJob> job);

  // True while a worker runs, also one winding down after its dialog has gone: no new update
  // starts then (it would share the cancel flag and the package file).
  static bool WorkerRunning();
  // Program end: no install starts any more, and a running one (its commit) is waited for.
  static void EndForProgramExit();

 protected:
  BOOL OnInitDialog() override;
  bool OnCommand(int id, int code, HWND control) override;
  void OnTimer(UINT_PTR id) override;
  void OnDestroy() override;
  bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  void AskCancel();

  std::shared_ptr<TemplateUpdateJob> m_job;
  CTextProgressCtrl m_fileBar, m_overallBar;
  bool m_bWorkerRunning = false;
  bool m_bCancelled = false;
};

}  // namespace lumora::win
