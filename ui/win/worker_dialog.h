#pragma once
// A progress dialog that runs one worker thread: the worker hands its texts and bars over through
// the job it shares with the dialog and never calls a window; the dialog shows them, asks before a
// cancel, and ends when the worker reports or at the latest a grace time after a confirmed cancel
// (a silent server gives the worker no chance to notice). The job lives as long as either side
// needs it: a worker still winding down after its dialog has gone finds the job detached and
// touches neither the dialog nor anything the dialog would have done next.
#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "ui/win/dialog.h"
#include "ui/win/text_progress.h"
#include "ui/worker_news.h"

namespace lumora::win {

// What a dialog shares with its worker; a program's job derives from it.
struct WorkerJob {
  virtual ~WorkerJob() = default;

  // Worker side: the news for the dialog, posted only when a line or bar changed.
  void Text(int control, const std::string& text);
  void Bars(int fileBar, int overallBar);  // overallBar < 0 leaves the overall bar
  // The worker's last act: only then may the dialog read the worker's results.
  void Finish(bool succeeded);
  bool Detached() const { return news.Detached(); }

  HWND dialog = nullptr;  // set before the worker starts
  UINT finishedMessage = 0;
  WorkerNews news;
};

class CWorkerDialog : public CDialog {
 public:
  // A dialog's controls, texts and flags, in this order.
  struct Setup {
    int fileBar, overallBar, cancelButton;
    UINT finishedMessage;  // posted by the worker at its end (wParam 1: succeeded), lParam 0
    DWORD cancelGraceMs;   // counted from the press of Yes
    const char* confirmText;
    const char* confirmCaption;
    const char* workerFailedText;
    std::atomic<long>* cancel;          // the program's cancel flag: reset at the start, set by a cancel
    std::atomic<bool>* running = nullptr;  // optional: true while the worker thread runs, to its very end
  };

  // work runs on the worker thread with COM (apartment) initialised; it must keep the job alive
  // (hold its shared_ptr) and end with job.Finish.
  CWorkerDialog(UINT templateId, std::shared_ptr<WorkerJob> job, Setup setup, std::function<void()> work);

 protected:
  // Sets the bars up and starts the worker; a program's dialog does its own part first.
  BOOL OnInitDialog() override;
  bool OnCommand(int id, int code, HWND control) override;
  void OnTimer(UINT_PTR id) override;
  void OnDestroy() override;
  bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  // The worker finished every item and no cancel came: the dialog then ends with IDOK.
  virtual void OnWorkerSucceeded() {}

  CTextProgressCtrl m_fileBar, m_overallBar;

 private:
  void AskCancel();
  void ShowNews();

  std::shared_ptr<WorkerJob> m_job;
  Setup m_setup;
  std::function<void()> m_work;
  bool m_bWorkerRunning = false;
  bool m_bWorkerNotStarted = false;
  bool m_bCancelled = false;
};

}  // namespace lumora::win
