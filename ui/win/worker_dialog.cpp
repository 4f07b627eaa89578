#include "ui/win/worker_dialog.h"

#include <objbase.h>

#include "base/win/wstr.h"

namespace lumora::win {
namespace {

constexpr UINT WM_WORKER_NEWS = WM_APP + 1;  // the job holds texts or bars the dialog has not shown
constexpr UINT WM_WORKER_FAILED = WM_APP + 3;
constexpr UINT_PTR kCancelTimer = 1;

struct WorkerStart {
  std::function<void()> work;
  std::atomic<bool>* running;
};

DWORD WINAPI WorkerThread(LPVOID param) {
  std::unique_ptr<WorkerStart> start(static_cast<WorkerStart*>(param));
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);  // the URL download service needs it
  start->work();
  start->work = nullptr;  // the job goes before the thread says it has ended
  CoUninitialize();
  if (start->running) *start->running = false;
  return 0;
}

// When the user pressed Yes in the cancel confirmation: the box may take a while to go away
// after the press, and the grace is counted from the press. Thread hooks see the command the
// box gets, whether a click or key sends it or it was posted.
struct ConfirmPress {
  HWND owner = nullptr;
  bool pressed = false;
  DWORD tick = 0;
} g_press;

void NotePress(HWND target, UINT msg, WPARAM wParam) {
  if (msg != WM_COMMAND || LOWORD(wParam) != IDYES || g_press.pressed) return;
  if (!g_press.owner || GetWindow(target, GW_OWNER) != g_press.owner) return;
  g_press.pressed = true;
  g_press.tick = GetTickCount();
}

LRESULT CALLBACK SentHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    const CWPSTRUCT* m = reinterpret_cast<const CWPSTRUCT*>(lParam);
    NotePress(m->hwnd, m->message, m->wParam);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK PostedHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && wParam == PM_REMOVE) {
    const MSG* m = reinterpret_cast<const MSG*>(lParam);
    NotePress(m->hwnd, m->message, m->wParam);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

void WorkerJob::Text(int control, const std::string& text) {
  if (news.SetText(control, text)) PostMessageW(dialog, WM_WORKER_NEWS, 0, 0);
}

void WorkerJob::Bars(int fileBar, int overallBar) {
  if (news.SetBars(fileBar, overallBar)) PostMessageW(dialog, WM_WORKER_NEWS, 0, 0);
}

void WorkerJob::Finish(bool succeeded) {
  if (news.Finish(succeeded)) PostMessageW(dialog, finishedMessage, succeeded ? 1 : 0, 0);
}

CWorkerDialog::CWorkerDialog(UINT templateId, std::shared_ptr<WorkerJob> job, Setup setup, std::function<void()> work)
    : CDialog(templateId), m_job(std::move(job)), m_setup(std::move(setup)), m_work(std::move(work)) {
  m_job->finishedMessage = m_setup.finishedMessage;
}

BOOL CWorkerDialog::OnInitDialog() {
  SwallowEnterEscape(true);
  m_fileBar.SubclassDlgItem(m_setup.fileBar, m_hWnd);
  m_overallBar.SubclassDlgItem(m_setup.overallBar, m_hWnd);
  m_fileBar.SetRange(0, 100);
  m_overallBar.SetRange(0, 100);

  m_job->dialog = m_hWnd;
  auto* start = new WorkerStart{m_work, m_setup.running};
  HANDLE worker = CreateThread(nullptr, 0, WorkerThread, start, CREATE_SUSPENDED, nullptr);
  if (!worker) {
    delete start;
    m_bWorkerNotStarted = true;
    PostMessageW(m_hWnd, WM_WORKER_FAILED, 0, 0);  // the dialog ends once it is up
    return TRUE;
  }
  if (m_setup.cancel) m_setup.cancel->exchange(0);
  if (m_setup.running) *m_setup.running = true;
  m_bWorkerRunning = true;
  ResumeThread(worker);
  CloseHandle(worker);
  return TRUE;
}

bool CWorkerDialog::OnCommand(int id, int code, HWND control) {
  if (id == m_setup.cancelButton) {
    if (m_bWorkerRunning && !m_bCancelled) AskCancel();
    return true;
  }
  if (id == IDOK || id == IDCANCEL) return true;  // neither Enter nor Escape ends the work
  return CDialog::OnCommand(id, code, control);
}

void CWorkerDialog::AskCancel() {
  g_press = ConfirmPress{m_hWnd};
  DWORD thread = GetCurrentThreadId();
  HHOOK sent = SetWindowsHookExW(WH_CALLWNDPROC, SentHook, nullptr, thread);
  HHOOK posted = SetWindowsHookExW(WH_GETMESSAGE, PostedHook, nullptr, thread);
  int answer = MessageBoxW(m_hWnd, W(m_setup.confirmText).c_str(), W(m_setup.confirmCaption).c_str(),
                           MB_YESNO | MB_ICONINFORMATION);
  if (sent) UnhookWindowsHookEx(sent);
  if (posted) UnhookWindowsHookEx(posted);
  DWORD since = g_press.pressed ? GetTickCount() - g_press.tick : 0;
  g_press = ConfirmPress();
  if (answer != IDYES) return;
  if (!m_bWorkerRunning) return;  // the worker finished while the question was open
  if (m_setup.cancel) m_setup.cancel->exchange(1);
  m_bCancelled = true;
  // A silent server sends no progress notification that would let the worker notice: the dialog
  // ends on its own then, and the worker, detached, touches nothing more.
  if (since >= m_setup.cancelGraceMs) {
    EndDialog(IDCANCEL);
    return;
  }
  SetTimer(m_hWnd, kCancelTimer, m_setup.cancelGraceMs - since, nullptr);
}

void CWorkerDialog::OnTimer(UINT_PTR id) {
  if (id == kCancelTimer) EndDialog(IDCANCEL);
}

void CWorkerDialog::OnDestroy() {
  m_job->news.Detach();
  KillTimer(m_hWnd, kCancelTimer);
}

void CWorkerDialog::ShowNews() {
  WorkerNews::Batch news = m_job->news.Take();
  for (const auto& [id, text] : news.texts) {
    HWND control = GetDlgItem(id);
    std::wstring wide = W(text);
    if (ReadWindowText(control) != wide) SetWindowTextW(control, wide.c_str());  // no flicker for the same text
  }
  if (news.fileBar) m_fileBar.SetPos(*news.fileBar);
  if (news.overallBar) m_overallBar.SetPos(*news.overallBar);
}

// Window messages reach this dialog from any process: none of them carries anything the dialog
// trusts. News come from the job, the end of the work from the worker's own flags.
bool CWorkerDialog::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (msg == m_setup.finishedMessage) {
    if (!m_bWorkerRunning || !m_job->news.Finished()) return true;  // not (or no longer) the worker's word
    m_bWorkerRunning = false;
    KillTimer(m_hWnd, kCancelTimer);
    ShowNews();
    if (m_job->news.Succeeded() && !m_bCancelled) {
      m_overallBar.SetPos(100);
      OnWorkerSucceeded();
      EndDialog(IDOK);
    } else {
      EndDialog(IDCANCEL);
    }
    return true;
  }
  switch (msg) {
    case WM_WORKER_NEWS:
      ShowNews();
      return true;
    case WM_WORKER_FAILED:
      if (!m_bWorkerNotStarted) return true;
      m_bWorkerNotStarted = false;
      MessageBoxW(m_hWnd, W(m_setup.workerFailedText).c_str(), nullptr, MB_OK | MB_ICONERROR);
      EndDialog(IDCANCEL);
      return true;
    case WM_CLOSE:  // the close box (Alt+F4) asks like the cancel button while the worker runs
      if (m_bWorkerRunning && !m_bCancelled) AskCancel();
      return true;
  }
  return false;
}

}  // namespace lumora::win
