#pragma once
// The main program's questions to the server, asked on a worker thread so that neither the start
// nor the window ever waits for the network. The worker holds no pointer to the window object:
// it sends WM_SERVER_REACHABLE (the panes load) and posts its outcome, which the window's own
// thread merges, shows or reports.
#include <windows.h>

#include <string>
#include <vector>

#include "packages/identity.h"
#include "packages/server_check.h"
#include "packages/template_offers.h"

namespace lumora::win {

constexpr UINT WM_SERVER_REACHABLE = WM_USER + 100;
constexpr UINT WM_VERSION_CHECKED = WM_APP + 20;  // lParam: new VersionCheckOutcome

struct VersionCheckOutcome {
  net::FetchResult result = net::FetchResult::SendFailed;
  std::vector<TemplateOffer> offers;  // kept offers, highest id first
};

// At start: probe the advertisement script, then (when it answered) ask for the version list.
// After an update: only the version list. Returns at once.
void StartServerCheck(HWND window, const std::string& serverBase, const ClientIdentity& identity, bool probeFirst);

}  // namespace lumora::win
