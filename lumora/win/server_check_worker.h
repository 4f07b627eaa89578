#pragma once
// The main program's questions to the server, asked on a worker thread so that neither the start
// nor the window ever waits for the network. The worker holds no pointer to the window object:
// it sends WM_SERVER_REACHABLE (the panes load), leaves its outcome in the window's mailbox and
// posts WM_VERSION_CHECKED, on which the window's own thread takes it and merges, shows or
// reports it.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "packages/identity.h"
#include "packages/server_check.h"
#include "packages/template_offers.h"
#include "ui/mailbox.h"

namespace lumora::win {

constexpr UINT WM_SERVER_REACHABLE = WM_USER + 100;
constexpr UINT WM_VERSION_CHECKED = WM_APP + 20;  // no parameters: the outcome is in the mailbox

struct VersionCheckOutcome {
  net::FetchResult result = net::FetchResult::SendFailed;
  std::vector<TemplateOffer> offers;  // kept offers, highest id first
};

// At start: probe the advertisement script, then (when it answered) ask for the version list.
// After an update: only the version list. Returns at once; the outcome goes into mailbox.
using VersionCheckMailbox = Mailbox<VersionCheckOutcome>;
void StartServerCheck(HWND window, std::shared_ptr<VersionCheckMailbox> mailbox, const std::string& serverBase,
                      const ClientIdentity& identity, bool probeFirst);

}  // namespace lumora::win
