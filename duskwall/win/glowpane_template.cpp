// The photo desktop in the frame: the Wallpaper folder's template applied (placement, background,
// mask, movie), the reload, and the player paused while nobody can see it.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "base/files.h"
#include "base/paths.h"
#include "base/profile.h"
#include "base/win/wstr.h"
#include "duskwall/background.h"
#include "duskwall/flash_call.h"
#include "duskwall/frame_plan.h"
#include "duskwall/host_settings.h"
#include "duskwall/placement.h"
#include "duskwall/startup.h"
#include "duskwall/win/glowpane_dlg.h"
#include "duskwall/win/resource.h"
#include "duskwall/win/screen_facts.h"
#include "imaging/image_codec.h"

namespace lumora::host {

namespace {

// A window region of the rectangles (window coordinates); null for none.
HRGN RegionOf(const std::vector<Rect>& rects) {
  std::vector<char> data(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
  auto* rd = reinterpret_cast<RGNDATA*>(data.data());
  rd->rdh.dwSize = sizeof(RGNDATAHEADER);
  rd->rdh.iType = RDH_RECTANGLES;
  rd->rdh.nCount = static_cast<DWORD>(rects.size());
  rd->rdh.nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
  RECT bounds{0, 0, 0, 0};
  auto* out = reinterpret_cast<RECT*>(rd->Buffer);
  for (size_t i = 0; i < rects.size(); ++i) {
    out[i] = {rects[i].left, rects[i].top, rects[i].right, rects[i].bottom};
    bounds.right = std::max<LONG>(bounds.right, rects[i].right);
    bounds.bottom = std::max<LONG>(bounds.bottom, rects[i].bottom);
  }
  rd->rdh.rcBound = bounds;
  return ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), rd);
}

// The monitor "Monitor=" names, else the primary one; the system always has one.
FramePlan PlanFrame(const std::vector<Monitor>& monitors, const std::string& settings) {
  if (auto plan = ChooseFrameMonitor(monitors, profile::ReadString(settings, kSection, kKeyMonitor, "")))
    return *plan;
  Monitor screen;
  screen.rect = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  screen.primary = true;
  return *ChooseFrameMonitor({screen}, "");
}

}  // namespace

void CGlowpaneDlg::ReapplyTemplate() {
  if (!m_hWnd) return;
  StopTimer();
  if (!ApplyTemplate(kWallpaperFolder)) return;
  if (m_bPhoto) ShowWindow(m_hWnd, SW_SHOWNA);
}

void CGlowpaneDlg::CreatePhotoMovie() {
  RECT rc{8, 4, 8 + 297, 4 + 178};
  MapDialogRect(m_hWnd, &rc);
  m_flash = CreateChosenPlayer(SettingsPath(), m_hWnd, IDC_SHOCKWAVEFLASH, rc,
                               [this](const std::string& r) { return OnFlashCall(r); });
}

bool CGlowpaneDlg::ApplyTemplate(const std::string& folderName) {
  const std::string folder = JoinPath(m_folder, folderName);
  m_monitors = ListMonitors();
  if (!files::IsFile(JoinPath(folder, kTemplateInfo))) {
    EnableMenuItem(m_menu, ID_PHOTO, MF_BYCOMMAND | MF_GRAYED);
    return false;
  }
  EnableMenuItem(m_menu, ID_PHOTO, MF_BYCOMMAND | MF_ENABLED);
  // The chosen monitor in physical pixels, and the template scaled to it (see frame_plan.h).
  FramePlan plan = PlanFrame(m_monitors, SettingsPath());
  m_strConfig = plan.files.placement;
  auto picture = LoadImageFile(JoinPath(folder, plan.files.background));
  FitFrame(plan, ReadPlacementFile(JoinPath(folder, m_strConfig)), picture ? picture->width() : 0,
           picture ? picture->height() : 0);
  const Rect rect = plan.onMonitor;

  SetWindowRgn(m_hWnd, nullptr, TRUE);
  m_place = plan.onScreen;
  m_hasPlace = true;
  PlaceWindow(nullptr);

  // The composed picture goes to the frame's monitor: the one under the frame's centre.
  if (picture && ComposeBackground(*picture, plan.monitor.rect.width(), plan.monitor.rect.height(), rect, folder,
                                   plan.scale))
    m_background.SetComposed(JoinPath(folder, kBackgroundFile),
                             {(m_place.left + m_place.right) / 2, (m_place.top + m_place.bottom) / 2});
  if (auto mask = LoadImageFile(JoinPath(folder, kMaskFile))) {
    // The system owns the region once it is set.
    if (HRGN rgn = RegionOf(MaskRegion(*mask, rect.width(), rect.height())))
      if (!SetWindowRgn(m_hWnd, rgn, TRUE)) DeleteObject(rgn);
  }
  if (m_flash) {
    m_flash->Move(rect.width(), rect.height());
    m_flash->Load(folder, m_strConfig);
    m_bPlaying = true;  // a movie plays once loaded: the next check pauses it again if unseen
  }
  StartTimer();
  return true;
}

void CGlowpaneDlg::Reload() {
  StopTimer();
  if (m_flash) m_flash->Unload(m_folder + kEmptyMovie);  // lets go of the template's files
  const bool wasVisible = IsWindowVisible(m_hWnd) != FALSE;
  ShowWindow(m_hWnd, SW_HIDE);
  if (!ApplyTemplate(kWallpaperFolder)) return;
  if (!wasVisible) TogglePhoto();
  ShowWindow(m_hWnd, SW_SHOWNA);
}

void CGlowpaneDlg::StartTimer() {
  StopTimer();
  m_nTimer = static_cast<INT_PTR>(SetTimer(m_hWnd, kVisibilityTimerId, kVisibilityPeriodMs, nullptr));
  if (m_nTimer == 0) m_nTimer = -1;
}

void CGlowpaneDlg::StopTimer() {
  if (m_nTimer != -1) KillTimer(m_hWnd, kVisibilityTimerId);
  m_nTimer = -1;
}

void CGlowpaneDlg::OnTimer(UINT_PTR id) {
  if (id == kVisibilityTimerId) CheckVisibility();
}

void CGlowpaneDlg::CheckVisibility() {
  if (m_bFullScreen) return;
  bool visible = false;
  if (IsWindowVisible(m_hWnd)) {
    HDC dc = GetDC(m_hWnd);
    RECT clip;
    visible = GetClipBox(dc, &clip) != NULLREGION;
    ReleaseDC(m_hWnd, dc);
    // A composited desktop reports no covering window in the clip box: ask what is in front.
    if (visible) visible = WhyUnseen(ReadScreenFacts(m_hWnd)) == Unseen::No;
  }
  if (visible == m_bPlaying) return;
  m_bPlaying = visible;
  if (m_flash) m_flash->Call(InvokeRequest(visible ? "run" : "pause"));
}

std::string CGlowpaneDlg::OnFlashCall(const std::string& request) {
  FlashCallAnswer answer = AnswerPhotoMovieCall(request);
  if (answer.understood) {
    m_bFullScreen = answer.fullScreen;
    if (!m_bPlaying) {
      m_bPlaying = true;
      if (m_flash) m_flash->Call(InvokeRunAfterFullScreen());
    }
  }
  return answer.returnValue;
}

}  // namespace lumora::host
