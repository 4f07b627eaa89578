#include "renova_dlg.h"

#include <objbase.h>

#include "base/paths.h"
#include "base/text.h"
#include "base/win/wstr.h"
#include "packages/install.h"
#include "packages/template_offers.h"
#include "packages/update_texts.h"
#include "base/win/close_suite.h"
#include "resource.h"

namespace lumora::win {

std::atomic<long> CRenovaDlg::s_cancel{0};

namespace {

constexpr UINT WM_UPDATE_FINISHED = WM_USER + 213;  // wParam 1: every entry staged
constexpr UINT WM_UPDATE_TEXT = WM_APP + 1;         // new texts wait in the job's queue
constexpr UINT WM_UPDATE_BARS = WM_APP + 2;         // wParam file bar, lParam overall bar or -1
constexpr UINT WM_WORKER_FAILED = WM_APP + 3;
constexpr UINT_PTR kCancelTimer = 1;
// A confirmed cancel ends the dialog at the latest this long after the press of Yes (a silent
// server gives the worker no chance to notice), which leaves room for the windows' own ends
// within the two seconds a user waits at most.
constexpr DWORD kCancelGraceMs = 1000;
constexpr DWORD kQuitWaitMs = 10000;        // programs asked to quit get this long to end

bool CancelSet() { return CRenovaDlg::s_cancel.load() != 0; }

// The worker's messages to the dialog; nothing once the dialog has gone. One message stands for
// every text queued before the dialog gets to it.
void PostText(UpdateJob& job, int control, const std::string& text) {
  if (job.detached) return;
  bool wasEmpty;
  {
    std::lock_guard<std::mutex> lock(job.textLock);
    wasEmpty = job.texts.empty();
    job.texts.emplace_back(control, W(text));
  }
  if (wasEmpty) PostMessageW(job.dialog, WM_UPDATE_TEXT, 0, 0);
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

void Box(UpdateJob& job, const std::string& text, const char* caption, UINT icon) {
  if (job.detached || CancelSet()) return;
  MessageBoxW(job.dialog, W(text).c_str(), W(caption).c_str(), MB_OK | icon);
}

std::string FailureText(StageFailure failure, const std::string& name) {
  switch (failure) {
    case StageFailure::ReadError: return texts::kUpdateReadError;
    case StageFailure::Download: return Format(texts::kUpdateDownloadFailed, name.c_str());
    case StageFailure::Md5: return Format(texts::kUpdateMd5Failed, name.c_str());
    case StageFailure::Verify: return Format(texts::kUpdateVerifyFailed, name.c_str());
    default: return std::string();
  }
}

DWORD WINAPI UpdateWorker(LPVOID param) {
  std::shared_ptr<UpdateJob> job(*static_cast<std::shared_ptr<UpdateJob>*>(param));
  delete static_cast<std::shared_ptr<UpdateJob>*>(param);
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);  // the URL download service needs it
  StageObserver o;
  o.onEntry = [&](int k, int n, const std::string&) { PostText(*job, IDC_OVERALL, Format(texts::kUpdateOverall, k, n)); };
  o.onVerifying = [&](const std::string& name) { PostText(*job, IDC_STATUS, Format(texts::kUpdateVerifying, name.c_str())); };
  o.onStaged = [&](const std::string& name) { PostText(*job, IDC_STATUS, Format(texts::kUpdateStaged, name.c_str())); };
  o.onProgress = [&](const StageProgress& p) {
    if (CancelSet()) return false;
    PostText(*job, IDC_STATUS,
             DownloadStatusText(texts::kUpdateDownloading, texts::kUpdateStarting, *p.name, p.progress, p.maximum));
    ProgressBars bars =
        ComputeProgressBars(p.progress, p.maximum, p.doneBytes, p.totalBytes, p.doneEntries, p.totalEntries);
    if (!job->detached) PostMessageW(job->dialog, WM_UPDATE_BARS, bars.fileBar, bars.overallBar.value_or(-1));
    return true;
  };
  o.cancelled = CancelSet;
  o.onMd5Failure = [&](Md5Failure f) {
    Box(*job, f == Md5Failure::CryptoUnavailable ? texts::kMd5CryptoUnavailable : texts::kMd5CannotOpen,
        texts::kMd5Caption, MB_ICONERROR);
  };
  job->result = StageUpdates(job->updates, job->settings, o);
  if (job->result.failure != StageFailure::None && job->result.failure != StageFailure::Cancelled) {
    Box(*job, FailureText(job->result.failure, job->result.name), texts::kCaptionError, MB_ICONINFORMATION);
    CRenovaDlg::s_cancel.exchange(1);
  }
  if (!CancelSet()) {
    // The files of a program still ending cannot be replaced yet: give it time, not forever.
    std::vector<HANDLE> waits;
    for (const UniqueHandle& h : job->closedProcesses) waits.push_back(h.get());
    WaitForPrograms(waits, kQuitWaitMs, CancelSet);
  }
  bool succeeded = !CancelSet();
  job->succeeded = succeeded;
  job->finished = true;
  if (!job->detached) PostMessageW(job->dialog, WM_UPDATE_FINISHED, succeeded ? 1 : 0, 0);
  CoUninitialize();
  return 0;
}

}  // namespace

CRenovaDlg::CRenovaDlg(std::shared_ptr<UpdateJob> job, std::string programFolder, ManifestMap& local)
    : CDialog(IDD_RENOVA_DIALOG), m_job(std::move(job)), m_strProgramFolder(std::move(programFolder)), m_local(local) {}

BOOL CRenovaDlg::OnInitDialog() {
  m_hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME));
  SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
  SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
  SwallowEnterEscape(true);
  m_fileBar.SubclassDlgItem(IDC_FILE_BAR, m_hWnd);
  m_overallBar.SubclassDlgItem(IDC_OVERALL_BAR, m_hWnd);
  m_fileBar.SetRange(0, 100);
  m_overallBar.SetRange(0, 100);
  SetForegroundWindow(m_hWnd);

  m_job->dialog = m_hWnd;
  auto* param = new std::shared_ptr<UpdateJob>(m_job);
  HANDLE worker = CreateThread(nullptr, 0, UpdateWorker, param, CREATE_SUSPENDED, nullptr);
  if (!worker) {
    delete param;
    m_bWorkerNotStarted = true;
    PostMessageW(m_hWnd, WM_WORKER_FAILED, 0, 0);  // the dialog ends once it is up
    return TRUE;
  }
  s_cancel.exchange(0);
  m_bWorkerRunning = true;
  ResumeThread(worker);
  CloseHandle(worker);
  return TRUE;
}

bool CRenovaDlg::OnCommand(int id, int code, HWND control) {
  if (id == IDC_UPDATE_CANCEL) {
    if (m_bWorkerRunning && !m_bCancelled) AskCancel();
    return true;
  }
  if (id == IDOK || id == IDCANCEL) return true;  // neither Enter nor Escape ends the update
  return CDialog::OnCommand(id, code, control);
}

void CRenovaDlg::AskCancel() {
  g_press = ConfirmPress{m_hWnd};
  DWORD thread = GetCurrentThreadId();
  HHOOK sent = SetWindowsHookExW(WH_CALLWNDPROC, SentHook, nullptr, thread);
  HHOOK posted = SetWindowsHookExW(WH_GETMESSAGE, PostedHook, nullptr, thread);
  int answer = MessageBoxW(m_hWnd, W(texts::kConfirmCancel).c_str(), W(texts::kCaptionHint).c_str(),
                           MB_YESNO | MB_ICONINFORMATION);
  if (sent) UnhookWindowsHookEx(sent);
  if (posted) UnhookWindowsHookEx(posted);
  DWORD since = g_press.pressed ? GetTickCount() - g_press.tick : 0;
  g_press = ConfirmPress();
  if (answer != IDYES) return;
  if (!m_bWorkerRunning) return;  // the worker finished while the question was open
  s_cancel.exchange(1);
  m_bCancelled = true;
  // A silent server sends no progress notification that would let the worker notice.
  if (since >= kCancelGraceMs) {
    EndDialog(IDCANCEL);
    return;
  }
  SetTimer(m_hWnd, kCancelTimer, kCancelGraceMs - since, nullptr);
}

void CRenovaDlg::OnTimer(UINT_PTR id) {
  if (id == kCancelTimer) EndDialog(IDCANCEL);
}

void CRenovaDlg::OnDestroy() {
  m_job->detached = true;
  KillTimer(m_hWnd, kCancelTimer);
}

void CRenovaDlg::Install() {
  InstallResult r = InstallStagedFiles(m_job->settings.stagingFolder, m_job->result.files, m_strProgramFolder,
                                       m_job->updates, m_local, JoinPath(m_strProgramFolder, "version.xml"));
  if (r == InstallResult::Installed) {
    MessageBoxW(m_hWnd, W(texts::kUpdateDone).c_str(), W(texts::kCaptionSuccess).c_str(), MB_OK | MB_ICONINFORMATION);
  } else {
    MessageBoxW(m_hWnd, W(texts::kUpdateMoveFailed).c_str(), W(texts::kCaptionError).c_str(), MB_OK);
  }
}

void CRenovaDlg::ShowQueuedTexts() {
  std::vector<std::pair<int, std::wstring>> queued;
  {
    std::lock_guard<std::mutex> lock(m_job->textLock);
    queued.swap(m_job->texts);
  }
  for (const auto& [id, text] : queued) {
    HWND control = GetDlgItem(id);
    std::wstring old(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    old.resize(static_cast<size_t>(GetWindowTextW(control, &old[0], static_cast<int>(old.size()))));
    if (old != text) SetWindowTextW(control, text.c_str());  // no flicker for the same text
  }
}

// Window messages reach this dialog from any process: none of them carries anything the dialog
// trusts. Texts come from the job's queue, the end of the work from the worker's own flags.
bool CRenovaDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (msg) {
    case WM_UPDATE_TEXT:
      ShowQueuedTexts();
      return true;
    case WM_UPDATE_BARS:
      m_fileBar.SetPos(static_cast<int>(wParam));
      if (static_cast<int>(lParam) >= 0) m_overallBar.SetPos(static_cast<int>(lParam));
      return true;
    case WM_UPDATE_FINISHED:
      if (!m_bWorkerRunning || !m_job->finished) return true;  // not (or no longer) the worker's word
      m_bWorkerRunning = false;
      KillTimer(m_hWnd, kCancelTimer);
      ShowQueuedTexts();
      if (m_job->succeeded && !m_bCancelled) {
        m_overallBar.SetPos(100);
        Install();
        EndDialog(IDOK);
      } else {
        EndDialog(IDCANCEL);
      }
      return true;
    case WM_WORKER_FAILED:
      if (!m_bWorkerNotStarted) return true;
      m_bWorkerNotStarted = false;
      MessageBoxW(m_hWnd, W(texts::kWorkerFailed).c_str(), nullptr, MB_OK | MB_ICONERROR);
      EndDialog(IDCANCEL);
      return true;
    case WM_CLOSE:  // Alt+F4 while the worker runs asks like the cancel button; otherwise nothing
      if (m_bWorkerRunning && !m_bCancelled) AskCancel();
      return true;
    case WM_QUERYDRAGICON:
      result = reinterpret_cast<LRESULT>(m_hIcon);
      return true;
  }
  return false;
}

}  // namespace lumora::win
