#pragma once
// What the host's hidden window and its attach part share: its private message and its timers.
#include <windows.h>

namespace lumora::host {

constexpr UINT WM_REMAKE_FRAME = WM_APP + 1;
// The owner's timers; the watch runs all the time, the others are one shot each.
constexpr UINT_PTR kAttachTimer = 11, kWatchTimer = 12, kSettleTimer = 13, kHoldTimer = 14;
constexpr UINT kWatchMs = 1000;

inline unsigned long long Now() { return GetTickCount64(); }

}  // namespace lumora::host
