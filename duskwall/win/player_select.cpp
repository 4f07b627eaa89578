// Which player control 1001 gets: the Flash control only while it can still play.
#include <windows.h>

#include <optional>

#include "base/files.h"
#include "base/paths.h"
#include "base/profile.h"
#include "base/win/wstr.h"
#include "duskwall/flash_call.h"
#include "duskwall/host_settings.h"
#include "duskwall/player_choice.h"
#include "duskwall/startup.h"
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

// The player "Glowpane.ini" asks for, made now: the Flash control when it is forced, or in auto
// when it is there and its version still plays; our photo player in every other case.
struct Chosen {
  std::unique_ptr<CPhotoMovie> movie;
  bool flash = false;
};
Chosen ChoosePlayer(PlayerSetting setting, HWND dialog, int id, const RECT& rect, const FlashCallHandler& onCall) {
  if (setting != PlayerSetting::Native) {
    if (auto flash = CreateFlashMovie(dialog, id, rect, onCall)) {
      std::optional<FlashVersion> version = ParseFlashVersion(flash->PlayerVersion());
      if (!version) version = ServerFileVersion();
      if (KeepFlash(setting, version)) return {std::move(flash), true};
      // Created but unable to play (or of a version we cannot tell): our own player takes over.
      OutputDebugStringW(L"Duskwall: the Flash control cannot play; the photo player is used\n");
    }
  }
  return {CreatePhotoPlayer(dialog, id, rect), false};
}

// Control 1001 as the template in the folder needs it: a template without a movie of its own is
// played by our photo player whatever the setting and the Flash control say; one with a movie gets
// the chosen player. The choice is made again at each load, so a reload with another template can
// change it; a Flash control found unable to play is not asked again.
class CTemplatePlayer : public CPhotoMovie {
 public:
  CTemplatePlayer(PlayerSetting setting, HWND dialog, int id, const RECT& rect, FlashCallHandler onCall)
      : m_setting(setting), m_dialog(dialog), m_id(id), m_rect(rect), m_onCall(std::move(onCall)) {
    Chosen first = ChoosePlayer(m_setting, m_dialog, m_id, m_rect, m_onCall);
    m_movie = std::move(first.movie);
    m_flash = first.flash;
    m_flashRefused = !first.flash && m_setting != PlayerSetting::Native;
  }
  bool Made() const { return m_movie != nullptr; }

  HWND Window() const override { return m_movie ? m_movie->Window() : nullptr; }
  void Move(int width, int height) override {
    m_rect = RECT{0, 0, width, height};
    if (m_movie) m_movie->Move(width, height);
  }
  void Load(const std::string& folder, const std::string& placementName) override {
    const bool movie = files::IsFile(JoinPath(folder, kPhotoMovie));
    if (!MayUseFlash(m_setting, movie)) {
      if (m_flash || !m_movie) Replace({CreatePhotoPlayer(m_dialog, m_id, m_rect), false});
    } else if (!m_flash && !m_flashRefused) {
      Chosen chosen = ChoosePlayer(m_setting, m_dialog, m_id, m_rect, m_onCall);
      m_flashRefused = !chosen.flash;
      Replace(std::move(chosen));
    }
    if (m_movie) m_movie->Load(folder, placementName);
  }
  void Unload(const std::string& emptyMovie) override {
    if (m_movie) m_movie->Unload(emptyMovie);
  }
  void Call(const std::string& request) override {
    if (m_movie) m_movie->Call(request);
  }
  std::string PlayerVersion() override { return m_movie ? m_movie->PlayerVersion() : std::string(); }

 private:
  // Both are control 1001 of the dialog: the old one goes as soon as the new one is there.
  void Replace(Chosen next) {
    if (!next.movie) return;  // keeps what there is rather than nothing
    m_movie.reset();
    m_movie = std::move(next.movie);
    m_flash = next.flash;
    m_movie->Move(m_rect.right - m_rect.left, m_rect.bottom - m_rect.top);
  }

  PlayerSetting m_setting;
  HWND m_dialog;
  int m_id;
  RECT m_rect;
  FlashCallHandler m_onCall;
  std::unique_ptr<CPhotoMovie> m_movie;
  bool m_flash = false;
  bool m_flashRefused = false;  // asked once and not kept: not asked again
};

}  // namespace

std::unique_ptr<CPhotoMovie> CreateChosenPlayer(const std::string& settingsFile, HWND dialog, int id, const RECT& rect,
                                                FlashCallHandler onCall) {
  const PlayerSetting setting = ParsePlayerSetting(profile::ReadString(settingsFile, kSection, kKeyPlayer));
  auto player = std::make_unique<CTemplatePlayer>(setting, dialog, id, rect, std::move(onCall));
  if (!player->Made()) return nullptr;
  return player;
}

}  // namespace lumora::host
