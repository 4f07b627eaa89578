#include "duskwall/player_choice.h"

#include <cctype>
#include <tuple>

#include "base/text.h"

namespace lumora::host {

PlayerSetting ParsePlayerSetting(const std::string& text) {
  const std::string value = AsciiLower(Trim(text));
  if (value == "flash") return PlayerSetting::Flash;
  if (value == "native") return PlayerSetting::Native;
  return PlayerSetting::Auto;
}

std::optional<FlashVersion> ParseFlashVersion(const std::string& text) {
  size_t i = 0;
  // The control puts its platform first ("WIN 32,0,0,371").
  while (i < text.size() && !std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  int parts[4] = {0, 0, 0, 0};
  int count = 0;
  while (count < 4 && i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    long value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      value = value * 10 + (text[i++] - '0');
      if (value > 65535) return std::nullopt;
    }
    parts[count++] = static_cast<int>(value);
    if (i < text.size() && (text[i] == ',' || text[i] == '.')) ++i;
    else break;
  }
  if (count == 0) return std::nullopt;
  return FlashVersion{parts[0], parts[1], parts[2], parts[3]};
}

FlashVersion FlashVersionFromFile(uint32_t ms, uint32_t ls) {
  return {static_cast<int>(ms >> 16), static_cast<int>(ms & 0xFFFF), static_cast<int>(ls >> 16),
          static_cast<int>(ls & 0xFFFF)};
}

bool IsEndOfLifeFlash(const FlashVersion& v) {
  const FlashVersion& e = kFirstEndOfLifeFlash;
  return std::tie(v.major, v.minor, v.build, v.revision) >= std::tie(e.major, e.minor, e.build, e.revision);
}

bool KeepFlash(PlayerSetting setting, const std::optional<FlashVersion>& version) {
  switch (setting) {
    case PlayerSetting::Flash: return true;
    case PlayerSetting::Native: return false;
    case PlayerSetting::Auto: return version && !IsEndOfLifeFlash(*version);
  }
  return false;
}

bool MayUseFlash(PlayerSetting setting, bool templateHasMovie) {
  return templateHasMovie && setting != PlayerSetting::Native;
}

}  // namespace lumora::host
