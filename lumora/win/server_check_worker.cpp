#include "server_check_worker.h"

#include <memory>

#include "packages/download.h"

namespace lumora::win {
namespace {

struct CheckJob {
  HWND window;
  std::shared_ptr<VersionCheckMailbox> mailbox;  // shared: the window may be gone when the answer comes
  std::string base;
  ClientIdentity identity;
  bool probeFirst;
};

DWORD WINAPI StartupServerCheck(LPVOID param) {
  std::unique_ptr<CheckJob> job(static_cast<CheckJob*>(param));
  if (job->probeFirst) {
    if (!net::ProbeServer(AdScriptUrl(job->base))) return 0;  // unreachable: nothing at all
    DWORD_PTR ignored = 0;
    // Waits until the panes are set up, but never for a window that stopped answering.
    SendMessageTimeoutW(job->window, WM_SERVER_REACHABLE, 0, 0, SMTO_ABORTIFHUNG, 30000, &ignored);
  }
  std::string url = VersionListUrl(job->base, job->identity);
  net::RemoveFromUrlCache(url);  // a cached answer would hide new templates
  net::Fetched fetched = net::FetchVersionList(url);
  VersionCheckOutcome outcome;
  outcome.result = fetched.result;
  if (fetched.result == net::FetchResult::Ok) outcome.offers = ParseVersionList(DecodeVersionList(fetched.body));
  job->mailbox->Put(std::move(outcome));
  PostMessageW(job->window, WM_VERSION_CHECKED, 0, 0);
  return 0;
}

}  // namespace

void StartServerCheck(HWND window, std::shared_ptr<VersionCheckMailbox> mailbox, const std::string& serverBase,
                      const ClientIdentity& identity, bool probeFirst) {
  auto* job = new CheckJob{window, std::move(mailbox), serverBase, identity, probeFirst};
  HANDLE thread = CreateThread(nullptr, 0, StartupServerCheck, job, 0, nullptr);
  if (!thread) {
    delete job;
    return;
  }
  CloseHandle(thread);
}

}  // namespace lumora::win
