// Which player control 1001 gets: the Flash control only while it can still play.
#include <windows.h>

#include <optional>

#include "base/profile.h"
#include "base/win/wstr.h"
#include "duskwall/flash_call.h"
#include "duskwall/host_settings.h"
#include "duskwall/player_choice.h"
#include "duskwall/win/photo_movie.h"

namespace lumora::host {
namespace {

// The file version of the control's server, as registered for the Flash class.
std::optional<FlashVersion> ServerFileVersion() {
  const std::wstring key = L"CLSID\\" + W(kFlashClsid) + L"\\InprocServer32";
  wchar_t path[1024] = {};
  DWORD size = sizeof path - sizeof(wchar_t);
  // A REG_EXPAND_SZ path comes back expanded, as REG_SZ (asking for that type as such is refused).
  if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, path, &size) != ERROR_SUCCESS)
    return std::nullopt;
  DWORD ignored = 0;
  const DWORD infoSize = GetFileVersionInfoSizeW(path, &ignored);
  if (infoSize == 0) return std::nullopt;
  std::string info(infoSize, '\0');
  if (!GetFileVersionInfoW(path, 0, infoSize, &info[0])) return std::nullopt;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixedSize = 0;
  if (!VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize) || !fixed ||
      fixedSize < sizeof *fixed)
    return std::nullopt;
  return FlashVersionFromFile(fixed->dwFileVersionMS, fixed->dwFileVersionLS);
}

}  // namespace

std::unique_ptr<CPhotoMovie> CreateChosenPlayer(const std::string& settingsFile, HWND dialog, int id, const RECT& rect,
                                                FlashCallHandler onCall) {
  const PlayerSetting setting = ParsePlayerSetting(profile::ReadString(settingsFile, kSection, kKeyPlayer));
  if (setting != PlayerSetting::Native) {
    if (auto flash = CreateFlashMovie(dialog, id, rect, std::move(onCall))) {
      std::optional<FlashVersion> version = ParseFlashVersion(flash->PlayerVersion());
      if (!version) version = ServerFileVersion();
      if (KeepFlash(setting, version)) return flash;
      // Created but unable to play (or of a version we cannot tell): our own player takes over.
      OutputDebugStringW(L"Duskwall: the Flash control cannot play; the photo player is used\n");
    }
  }
  return CreatePhotoPlayer(dialog, id, rect);
}

}  // namespace lumora::host
