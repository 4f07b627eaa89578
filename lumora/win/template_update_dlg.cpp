#include "template_update_dlg.h"

#include <mutex>

#include "base/text.h"
#include "base/win/wstr.h"
#include "lumora/templates.h"
#include "packages/update_texts.h"
#include "resource.h"

namespace lumora::win {
namespace {

constexpr UINT WM_TEMPLATE_UPDATE_DONE = WM_USER + 200;  // wParam 1: the list was completed
constexpr DWORD kCancelGraceMs = 2000;  // a confirmed cancel ends the dialog at the latest then

std::atomic<long> s_cancel{0};
std::atomic<bool> s_workerRunning{false};
std::mutex s_installLock;

bool CancelSet() { return s_cancel.load() != 0; }

std::string TempPackagePath() {
  wchar_t temp[MAX_PATH + 1] = L"";
  DWORD n = GetTempPathW(MAX_PATH + 1, temp);
  std::string folder = n ? U8(std::wstring(temp, n)) : std::string();
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  return Format("%slumora.zip", folder.c_str());
}

void TemplateUpdateWorker(TemplateUpdateJob& job) {
  TemplateDownloadSettings settings;
  settings.templateFolder = job.templateFolder;
  settings.packagePath = TempPackagePath();
  settings.installLock = &s_installLock;
  TemplateDownloadObserver o;
  o.cancelled = CancelSet;
  o.onEntry = [&](int k, int n, const std::string&) { job.Text(IDC_UPD_OVERALL, Format(texts::kTemplateOverall, k, n)); };
  o.onProgress = [&](const StageProgress& p) {
    if (CancelSet()) return false;
    // Only what changed reaches the dialog: a fast download must not flood its queue.
    job.Text(IDC_UPD_STATUS,
             DownloadStatusText(texts::kTemplateDownloading, texts::kTemplateStarting, *p.name, p.progress, p.maximum));
    ProgressBars bars =
        ComputeProgressBars(p.progress, p.maximum, p.doneBytes, p.totalBytes, p.doneEntries, p.totalEntries);
    job.Bars(bars.fileBar, bars.overallBar.value_or(-1));
    return true;
  };
  o.onDownloadFailed = [&](const std::string& name) {
    job.Text(IDC_UPD_STATUS, Format(texts::kTemplateDownloadFailed, name.c_str()));
  };
  o.onInstalling = [&](const std::string& name) {
    job.Text(IDC_UPD_STATUS, Format(texts::kTemplateInstalling, name.c_str()));
  };
  o.onInstalled = [&](const std::string& name, bool ok) {
    if (ok) ++job.installed;
    job.Text(IDC_UPD_STATUS, Format(ok ? texts::kTemplateInstalled : texts::kTemplateInstallFailed, name.c_str()));
  };
  o.listed = [&](const TemplateOffer& offer, const std::vector<std::string>& placed) {
    return TemplatePlaced(job.templateFolder, placed, offer.id, offer.version);
  };
  TemplateDownloadResult r = DownloadTemplates(job.list, settings, o);
  job.failures = r.failures;
  job.Finish(!r.cancelled);  // the list was completed
}

const CWorkerDialog::Setup kDialogSetup{IDC_UPD_FILE_BAR, IDC_UPD_OVERALL_BAR, IDC_UPD_CANCEL, WM_TEMPLATE_UPDATE_DONE,
                                        kCancelGraceMs, texts::kConfirmCancel, texts::kCaptionHint,
                                        texts::kWorkerFailed, &s_cancel, &s_workerRunning};

}  // namespace

CTemplateUpdateDlg::CTemplateUpdateDlg(std::shared_ptr<TemplateUpdateJob> job)
    : CWorkerDialog(IDD_TEMPLATE_UPDATE, job, kDialogSetup, [job] { TemplateUpdateWorker(*job); }),
      m_job(std::move(job)) {}

bool CTemplateUpdateDlg::WorkerRunning() { return s_workerRunning.load(); }

void CTemplateUpdateDlg::EndForProgramExit() {
  s_cancel.exchange(1);
  s_installLock.lock();  // waits for a running commit; kept until the process ends
}

void CTemplateUpdateDlg::OnWorkerSucceeded() {
  if (int failed = m_job->failures.load()) {
    MessageBoxW(m_hWnd, W(Format(texts::kTemplateSummary, failed)).c_str(), W(texts::kCaptionHint).c_str(),
                MB_OK | MB_ICONINFORMATION);
  }
}

}  // namespace lumora::win
