#pragma once
// The template download dialog (169): a worker downloads and installs the chosen templates while
// the dialog shows its texts and bars. The worker never calls a window: it posts what changed,
// and once the dialog has gone it posts nothing and installs nothing more.
#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "packages/template_download.h"
#include "ui/win/worker_dialog.h"

namespace lumora::win {

// What the worker needs, shared with it: it outlives the dialog when a cancel ends the dialog
// while the server sends nothing.
struct TemplateUpdateJob : WorkerJob {
  std::vector<TemplateOffer> list;
  std::string templateFolder;
  std::atomic<int> installed{0};
  std::atomic<int> failures{0};
};

class CTemplateUpdateDlg : public CWorkerDialog {
 public:
  explicit CTemplateUpdateDlg(std::shared_ptr<TemplateUpdateJob> job);

  // True while a worker runs, also one winding down after its dialog has gone: no new update
  // starts then (it would share the cancel flag and the package file).
  static bool WorkerRunning();
  // Program end: no install starts any more, and a running one (its commit) is waited for.
  static void EndForProgramExit();

 protected:
  void OnWorkerSucceeded() override;

 private:
  std::shared_ptr<TemplateUpdateJob> m_job;
};

}  // namespace lumora::win
