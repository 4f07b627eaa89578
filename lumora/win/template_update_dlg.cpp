#include "template_update_dlg.h"

#include <objbase.h>

#include "base/files.h"
#include "base/text.h"
#include "base/win/wstr.h"
#include "lumora/templates.h"
#include "packages/update_texts.h"
#include "resource.h"

namespace lumora::win {
namespace {

constexpr UINT WM_TEMPLATE_UPDATE_DONE = WM_USER + 200;  // wParam 1: the list was completed
constexpr UINT WM_UPDATE_TEXT = WM_APP + 11;              // wParam control, lParam new std::wstring
constexpr UINT WM_UPDATE_BARS = WM_APP + 12;              // wParam file bar, lParam overall bar or -1
constexpr UINT WM_WORKER_FAILED = WM_APP + 13;
constexpr UINT_PTR kCancelTimer = 1;
constexpr UINT kCancelGraceMs = 2000;  // a confirmed cancel ends the dialog at the latest then

std::atomic<long> s_cancel{0};
std::atomic<bool> s_workerRunning{false};
std::mutex s_installLock;

bool CancelSet() { return s_cancel.load() != 0; }

// The worker's news; nothing once the dialog has gone.
void Post(TemplateUpdateJob& job, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!job.detached) PostMessageW(job.dialog, msg, wParam, lParam);
}
void PostText(TemplateUpdateJob& job, int control, const std::string& text) {
  if (job.detached) return;
  auto* s = new std::wstring(W(text));
  if (!PostMessageW(job.dialog, WM_UPDATE_TEXT, control, reinterpret_cast<LPARAM>(s))) delete s;
}

std::string TempPackagePath() {
  wchar_t temp[MAX_PATH + 1] = L"";
  DWORD n = GetTempPathW(MAX_PATH + 1, temp);
  std::string folder = n ? U8(std::wstring(temp, n)) : std::string();
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  return Format("%slumora.zip", folder.c_str());
}

DWORD WINAPI TemplateUpdateWorker(LPVOID param) {
  std::shared_ptr<TemplateUpdateJob> job(*static_cast<std::shared_ptr<TemplateUpdateJob>*>(param));
  delete static_cast<std::shared_ptr<TemplateUpdateJob>*>(param);
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);  // the URL download service needs it

  TemplateDownloadSettings settings;
  settings.templateFolder = job->templateFolder;
  settings.packagePath = TempPackagePath();
  settings.installLock = &s_installLock;
  std::string lastStatus;
  int lastFile = -1, lastOverall = -2;
  TemplateDownloadObserver o;
  o.cancelled = CancelSet;
  o.onEntry = [&](int k, int n, const std::string&) { PostText(*job, IDC_UPD_OVERALL, Format(texts::kTemplateOverall, k, n)); };
  o.onProgress = [&](const StageProgress& p) {
    if (CancelSet()) return false;
    // Only what changed is posted: a fast download must not flood the dialog's queue.
    std::string status = DownloadStatusText(texts::kTemplateDownloading, texts::kTemplateStarting, *p.name, p.progress,
                                            p.maximum);
    if (status != lastStatus) PostText(*job, IDC_UPD_STATUS, lastStatus = status);
    ProgressBars bars =
        ComputeProgressBars(p.progress, p.maximum, p.doneBytes, p.totalBytes, p.doneEntries, p.totalEntries);
    int overall = bars.overallBar.value_or(-1);
    if (bars.fileBar != lastFile || overall != lastOverall) {
      lastFile = bars.fileBar;
      lastOverall = overall;
      Post(*job, WM_UPDATE_BARS, bars.fileBar, overall);
    }
    return true;
  };
  o.onDownloadFailed = [&](const std::string& name) {
    PostText(*job, IDC_UPD_STATUS, Format(texts::kTemplateDownloadFailed, name.c_str()));
  };
  o.onInstalling = [&](const std::string& name) {
    PostText(*job, IDC_UPD_STATUS, Format(texts::kTemplateInstalling, name.c_str()));
  };
  o.onInstalled = [&](const std::string& name, bool ok) {
    if (ok) ++job->installed;
    PostText(*job, IDC_UPD_STATUS, Format(ok ? texts::kTemplateInstalled : texts::kTemplateInstallFailed, name.c_str()));
  };
  o.listed = [&](const TemplateOffer& offer) { return TemplateListed(job->templateFolder, offer.id); };
  TemplateDownloadResult r = DownloadTemplates(job->list, settings, o);
  job->failures = r.failures;
  Post(*job, WM_TEMPLATE_UPDATE_DONE, r.cancelled ? 0 : 1, 0);
  CoUninitialize();
  s_workerRunning = false;
  return 0;
}

}  // namespace

CTemplateUpdateDlg::CTemplateUpdateDlg(std::shared_ptr<TemplateUpdateJob> job)
    : CDialog(IDD_TEMPLATE_UPDATE), m_job(std::move(job)) {
  SwallowEnterEscape(true);
}

bool CTemplateUpdateDlg::WorkerRunning() { return s_workerRunning.load(); }

void CTemplateUpdateDlg::EndForProgramExit() {
  s_cancel.exchange(1);
  s_installLock.lock();  // waits for a running commit; kept until the process ends
}

BOOL CTemplateUpdateDlg::OnInitDialog() {
  m_fileBar.SubclassDlgItem(IDC_UPD_FILE_BAR, m_hWnd);
  m_overallBar.SubclassDlgItem(IDC_UPD_OVERALL_BAR, m_hWnd);
  m_fileBar.SetRange(0, 100);
  m_overallBar.SetRange(0, 100);
  m_job->dialog = m_hWnd;
  auto* param = new std::shared_ptr<TemplateUpdateJob>(m_job);
  HANDLE worker = CreateThread(nullptr, 0, TemplateUpdateWorker, param, CREATE_SUSPENDED, nullptr);
  if (!worker) {
    delete param;
    PostMessageW(m_hWnd, WM_WORKER_FAILED, 0, 0);
    return TRUE;
  }
  s_cancel.exchange(0);
  s_workerRunning = true;
  m_bWorkerRunning = true;
  ResumeThread(worker);
  CloseHandle(worker);
  return TRUE;
}

bool CTemplateUpdateDlg::OnCommand(int id, int code, HWND control) {
  if (id == IDC_UPD_CANCEL) {
    if (m_bWorkerRunning && !m_bCancelled) AskCancel();
    return true;
  }
  if (id == IDOK || id == IDCANCEL) return true;  // neither Enter nor Escape ends the update
  return CDialog::OnCommand(id, code, control);
}

void CTemplateUpdateDlg::AskCancel() {
  if (MessageBoxW(m_hWnd, W(texts::kConfirmCancel).c_str(), W(texts::kCaptionHint).c_str(),
                  MB_YESNO | MB_ICONINFORMATION) != IDYES)
    return;
  if (!m_bWorkerRunning) return;  // the worker finished while the question was open
  s_cancel.exchange(1);
  m_bCancelled = true;
  // While the server sends nothing no progress notification comes that would let the worker
  // notice: the dialog ends on its own then, and the worker, detached, touches nothing more.
  SetTimer(m_hWnd, kCancelTimer, kCancelGraceMs, nullptr);
}

void CTemplateUpdateDlg::OnTimer(UINT_PTR id) {
  if (id == kCancelTimer) EndDialog(IDCANCEL);
}

void CTemplateUpdateDlg::OnDestroy() {
  m_job->detached = true;
  KillTimer(m_hWnd, kCancelTimer);
}

bool CTemplateUpdateDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (msg) {
    case WM_UPDATE_TEXT: {
      std::unique_ptr<std::wstring> text(reinterpret_cast<std::wstring*>(lParam));
      SetWindowTextW(GetDlgItem(static_cast<int>(wParam)), text->c_str());
      return true;
    }
    case WM_UPDATE_BARS:
      m_fileBar.SetPos(static_cast<int>(wParam));
      if (static_cast<int>(lParam) >= 0) m_overallBar.SetPos(static_cast<int>(lParam));
      return true;
    case WM_TEMPLATE_UPDATE_DONE:
      m_bWorkerRunning = false;
      KillTimer(m_hWnd, kCancelTimer);
      if (wParam == 1 && !m_bCancelled) {
        m_overallBar.SetPos(100);
        if (int failed = m_job->failures.load()) {
          MessageBoxW(m_hWnd, W(Format(texts::kTemplateSummary, failed)).c_str(), W(texts::kCaptionHint).c_str(),
                      MB_OK | MB_ICONINFORMATION);
        }
        EndDialog(IDOK);
      } else {
        EndDialog(IDCANCEL);
      }
      return true;
    case WM_WORKER_FAILED:
      MessageBoxW(m_hWnd, W(texts::kWorkerFailed).c_str(), nullptr, MB_OK | MB_ICONERROR);
      EndDialog(IDCANCEL);
      return true;
    case WM_CLOSE:  // the close box asks like the cancel button
      if (m_bWorkerRunning && !m_bCancelled) AskCancel();
      return true;
  }
  return false;
}

}  // namespace lumora::win
