#pragma once
// The progress dialog of the program updater: a worker downloads and checks every entry into the
// staging folder while the dialog shows texts and bars; on success the dialog installs.
#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "base/win/handles.h"
#include "packages/manifest.h"
#include "packages/staging.h"
#include "ui/win/worker_dialog.h"

namespace lumora::win {

// What the worker needs, shared with it: a worker still winding down after the dialog has gone
// keeps its own copy alive and, once detached, touches neither the dialog nor the program folder.
struct UpdateJob : WorkerJob {
  ManifestMap updates;
  StageSettings settings;
  std::vector<UniqueHandle> closedProcesses;  // waited for before the install, at most 10 s
  StageResult result;  // written by the worker before it finishes; read by the dialog only after
};

class CRenovaDlg : public CWorkerDialog {
 public:
  CRenovaDlg(std::shared_ptr<UpdateJob> job, std::string programFolder, ManifestMap& local);

  // The process-wide cancel flag of the update worker.
  static std::atomic<long> s_cancel;

 protected:
  BOOL OnInitDialog() override;
  bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void OnWorkerSucceeded() override;

 private:
  std::shared_ptr<UpdateJob> m_job;
  std::string m_strProgramFolder;
  ManifestMap& m_local;
  HICON m_hIcon = nullptr;
};

}  // namespace lumora::win
