#include "base/win/desktop_background.h"

#include <shlobj.h>

#include "base/files.h"
#include "base/win/wstr.h"

namespace lumora::win {
namespace {

constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";

std::string TakeString(LPWSTR s) {
  std::string out = s ? U8(s) : std::string();
  if (s) CoTaskMemFree(s);
  return out;
}

std::string ReadProfileValue(const wchar_t* name) {
  wchar_t buf[64] = {};
  DWORD size = sizeof buf - sizeof(wchar_t);
  if (RegGetValueW(HKEY_CURRENT_USER, kDesktopKey, name, RRF_RT_REG_SZ, nullptr, buf, &size) != ERROR_SUCCESS)
    return {};
  return U8(buf);
}

bool WriteProfileValue(const wchar_t* name, const std::string& value) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != 0)
    return false;
  const std::wstring w = W(value);
  LONG rc = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(w.c_str()),
                           static_cast<DWORD>((w.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

// The slideshow's pictures or folder as paths; false when an item has none (a collection the
// system keeps for itself), which cannot be put back.
bool SlideshowItems(IShellItemArray* items, std::vector<std::string>& out) {
  DWORD n = 0;
  if (!items || FAILED(items->GetCount(&n))) return false;
  for (DWORD i = 0; i < n; ++i) {
    ComPtr<IShellItem> item;
    LPWSTR path = nullptr;
    if (FAILED(items->GetItemAt(i, item.put())) || FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)))
      return false;
    out.push_back(TakeString(path));
  }
  return n > 0;
}

}  // namespace

DesktopBackground::DesktopBackground() {
  CoCreateInstance(kClsidDesktopWallpaper, nullptr, CLSCTX_ALL, kIidDesktopWallpaper, wallpaper_.put_void());
}

wallpaper::Background DesktopBackground::Read() const {
  wallpaper::Background b;
  b.style = ReadProfileValue(L"WallpaperStyle");
  b.tile = ReadProfileValue(L"TileWallpaper");
  if (!wallpaper_) {
    wchar_t current[MAX_PATH + 1] = {};
    SystemParametersInfoW(SPI_GETDESKWALLPAPER, MAX_PATH, current, 0);
    b.pictures.push_back({"", U8(current), true});
    return b;
  }
  b.perMonitor = true;
  UINT count = 0;
  if (FAILED(wallpaper_->GetMonitorDevicePathCount(&count))) count = 0;
  for (UINT i = 0; i < count; ++i) {
    LPWSTR id = nullptr;
    if (FAILED(wallpaper_->GetMonitorDevicePathAt(i, &id)) || !id) continue;
    std::wstring wid = id;
    CoTaskMemFree(id);
    LPWSTR path = nullptr;
    wallpaper_->GetWallpaper(wid.c_str(), &path);
    RECT r{};
    const bool primary = SUCCEEDED(wallpaper_->GetMonitorRECT(wid.c_str(), &r)) && PtInRect(&r, POINT{0, 0});
    b.pictures.push_back({U8(wid), TakeString(path), primary});
  }
  int pos = -1;
  if (SUCCEEDED(wallpaper_->GetPosition(&pos)) && pos >= kPosCenter && pos <= kPosSpan)
    b.position = static_cast<wallpaper::Position>(pos);
  COLORREF colour = 0;
  if (SUCCEEDED(wallpaper_->GetBackgroundColor(&colour))) b.colour = colour & 0xFFFFFF;
  DWORD state = 0;
  if (SUCCEEDED(wallpaper_->GetStatus(&state)) && (state & kSlideshowConfigured)) {
    ComPtr<IShellItemArray> items;
    DWORD options = 0;
    UINT tick = 0;
    if (SUCCEEDED(wallpaper_->GetSlideshow(items.put())) && SlideshowItems(items.get(), b.slideshow.items) &&
        SUCCEEDED(wallpaper_->GetSlideshowOptions(&options, &tick))) {
      b.slideshow.running = true;
      b.slideshow.options = static_cast<uint32_t>(options);
      b.slideshow.tickMs = tick;
    } else {
      b.slideshow = {};
      b.unrestorable = true;  // rotated by the system from a collection of its own
    }
  }
  return b;
}

std::string DesktopBackground::MonitorAt(POINT pt) const {
  if (!wallpaper_) return {};
  UINT count = 0;
  if (FAILED(wallpaper_->GetMonitorDevicePathCount(&count))) return {};
  for (UINT i = 0; i < count; ++i) {
    LPWSTR id = nullptr;
    if (FAILED(wallpaper_->GetMonitorDevicePathAt(i, &id)) || !id) continue;
    std::wstring wid = id;
    CoTaskMemFree(id);
    RECT r{};
    if (SUCCEEDED(wallpaper_->GetMonitorRECT(wid.c_str(), &r)) && PtInRect(&r, pt)) return U8(wid);
  }
  return {};
}

bool DesktopBackground::SetPicture(const wallpaper::Step& step, bool broadcast) {
  const std::wstring picture = W(step.picture);
  if (wallpaper_) {
    const std::wstring monitor = W(step.monitor);
    if (SUCCEEDED(wallpaper_->SetWallpaper(monitor.empty() ? nullptr : monitor.c_str(), picture.c_str()))) return true;
    if (!picture.empty() || !monitor.empty()) return false;
    // No picture on every monitor: the profile's way says it too.
  }
  std::wstring w = picture;
  const UINT flags = broadcast ? (SPIF_UPDATEINIFILE | SPIF_SENDWININICHANGE) : SPIF_UPDATEINIFILE;
  return SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, &w[0], flags) != 0;
}

bool DesktopBackground::StartSlideshow(const wallpaper::Slideshow& slideshow) {
  std::vector<PIDLIST_ABSOLUTE> ids;
  for (const std::string& item : slideshow.items) {
    PIDLIST_ABSOLUTE id = nullptr;
    if (SUCCEEDED(SHParseDisplayName(W(item).c_str(), nullptr, &id, 0, nullptr)) && id) ids.push_back(id);
  }
  bool ok = false;
  ComPtr<IShellItemArray> items;
  if (!ids.empty() &&
      SUCCEEDED(SHCreateShellItemArrayFromIDLists(static_cast<UINT>(ids.size()),
                                                  const_cast<PCIDLIST_ABSOLUTE_ARRAY>(ids.data()), items.put())))
    ok = SUCCEEDED(wallpaper_->SetSlideshow(items.get())) &&
         SUCCEEDED(wallpaper_->SetSlideshowOptions(slideshow.options, slideshow.tickMs));
  for (PIDLIST_ABSOLUTE id : ids) CoTaskMemFree(id);
  return ok;
}

std::vector<bool> DesktopBackground::Carry(const std::vector<wallpaper::Step>& steps, bool broadcast) {
  using Kind = wallpaper::Step::Kind;
  std::vector<bool> pictures;
  for (const wallpaper::Step& s : steps) {
    switch (s.kind) {
      case Kind::SetPicture: pictures.push_back(SetPicture(s, broadcast)); break;
      case Kind::SetPosition:
        if (wallpaper_ && s.position != wallpaper::Position::Unknown)
          wallpaper_->SetPosition(static_cast<int>(s.position));
        break;
      case Kind::SetColour:
        if (wallpaper_) wallpaper_->SetBackgroundColor(s.colour);
        break;
      case Kind::SetStyle:
        if (!s.style.empty()) WriteProfileValue(L"WallpaperStyle", s.style);
        if (!s.tile.empty()) WriteProfileValue(L"TileWallpaper", s.tile);
        break;
      case Kind::StartSlideshow:
        if (wallpaper_) StartSlideshow(s.slideshow);
        break;
    }
  }
  return pictures;
}

void MakeCopies(const std::vector<wallpaper::Copy>& copies) {
  for (const wallpaper::Copy& c : copies)
    if (c.from != c.to) CopyFileW(W(c.from).c_str(), W(c.to).c_str(), FALSE);
}

}  // namespace lumora::win
