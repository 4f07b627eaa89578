#include "renova_dlg.h"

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
// A confirmed cancel ends the dialog at the latest this long after the press of Yes (a silent
// server gives the worker no chance to notice), which leaves room for the windows' own ends
// within the two seconds a user waits at most.
constexpr DWORD kCancelGraceMs = 1000;
constexpr DWORD kQuitWaitMs = 10000;        // programs asked to quit get this long to end

bool CancelSet() { return CRenovaDlg::s_cancel.load() != 0; }

void Box(UpdateJob& job, const std::string& text, const char* caption, UINT icon) {
  if (job.Detached() || CancelSet()) return;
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

void UpdateWorker(UpdateJob& job) {
  StageObserver o;
  o.onEntry = [&](int k, int n, const std::string&) { job.Text(IDC_OVERALL, Format(texts::kUpdateOverall, k, n)); };
  o.onVerifying = [&](const std::string& name) { job.Text(IDC_STATUS, Format(texts::kUpdateVerifying, name.c_str())); };
  o.onStaged = [&](const std::string& name) { job.Text(IDC_STATUS, Format(texts::kUpdateStaged, name.c_str())); };
  o.onProgress = [&](const StageProgress& p) {
    if (CancelSet()) return false;
    job.Text(IDC_STATUS,
             DownloadStatusText(texts::kUpdateDownloading, texts::kUpdateStarting, *p.name, p.progress, p.maximum));
    ProgressBars bars =
        ComputeProgressBars(p.progress, p.maximum, p.doneBytes, p.totalBytes, p.doneEntries, p.totalEntries);
    job.Bars(bars.fileBar, bars.overallBar.value_or(-1));
    return true;
  };
  o.cancelled = CancelSet;
  o.onMd5Failure = [&](Md5Failure f) {
    Box(job, f == Md5Failure::CryptoUnavailable ? texts::kMd5CryptoUnavailable : texts::kMd5CannotOpen,
        texts::kMd5Caption, MB_ICONERROR);
  };
  job.result = StageUpdates(job.updates, job.settings, o);
  if (job.result.failure != StageFailure::None && job.result.failure != StageFailure::Cancelled) {
    Box(job, FailureText(job.result.failure, job.result.name), texts::kCaptionError, MB_ICONINFORMATION);
    CRenovaDlg::s_cancel.exchange(1);
  }
  if (!CancelSet()) {
    // The files of a program still ending cannot be replaced yet: give it time, not forever.
    std::vector<HANDLE> waits;
    for (const UniqueHandle& h : job.closedProcesses) waits.push_back(h.get());
    WaitForPrograms(waits, kQuitWaitMs, CancelSet);
  }
  job.Finish(!CancelSet());  // every entry staged, not cancelled
}

const CWorkerDialog::Setup kDialogSetup{IDC_FILE_BAR, IDC_OVERALL_BAR, IDC_UPDATE_CANCEL, WM_UPDATE_FINISHED,
                                        kCancelGraceMs, texts::kConfirmCancel, texts::kCaptionHint,
                                        texts::kWorkerFailed, &CRenovaDlg::s_cancel};

}  // namespace

CRenovaDlg::CRenovaDlg(std::shared_ptr<UpdateJob> job, std::string programFolder, ManifestMap& local)
    : CWorkerDialog(IDD_RENOVA_DIALOG, job, kDialogSetup, [job] { UpdateWorker(*job); }),
      m_job(std::move(job)),
      m_strProgramFolder(std::move(programFolder)),
      m_local(local) {}

BOOL CRenovaDlg::OnInitDialog() {
  m_hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME));
  SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
  SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
  SetForegroundWindow(m_hWnd);
  return CWorkerDialog::OnInitDialog();
}

void CRenovaDlg::OnWorkerSucceeded() {
  InstallResult r = InstallStagedFiles(m_job->settings.stagingFolder, m_job->result.files, m_strProgramFolder,
                                       m_job->updates, m_local, JoinPath(m_strProgramFolder, "version.xml"));
  if (r == InstallResult::Installed) {
    MessageBoxW(m_hWnd, W(texts::kUpdateDone).c_str(), W(texts::kCaptionSuccess).c_str(), MB_OK | MB_ICONINFORMATION);
  } else {
    MessageBoxW(m_hWnd, W(texts::kUpdateMoveFailed).c_str(), W(texts::kCaptionError).c_str(), MB_OK);
  }
}

bool CRenovaDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (msg == WM_QUERYDRAGICON) {
    result = reinterpret_cast<LRESULT>(m_hIcon);
    return true;
  }
  return CWorkerDialog::OnMessage(msg, wParam, lParam, result);
}

}  // namespace lumora::win
