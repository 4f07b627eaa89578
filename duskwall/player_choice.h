#pragma once
// Which player shows the photo desktop: the Flash control only when it can still play, our own
// photo player otherwise. "Glowpane.ini" may force either.
#include <cstdint>
#include <optional>
#include <string>

namespace lumora::host {

inline constexpr char kKeyPlayer[] = "Player";  // auto | flash | native

enum class PlayerSetting { Auto, Flash, Native };
// The key's text, trimmed and in any case; anything else (an empty or missing key included) is auto.
PlayerSetting ParsePlayerSetting(const std::string& text);

struct FlashVersion {
  int major = 0, minor = 0, build = 0, revision = 0;
};
// The control's own version text ("WIN 32,0,0,371": a platform word, then four numbers with
// commas) or a dotted one ("32.0.0.371"). Missing trailing parts count as 0; no number at all,
// or a part beyond 65535, gives nothing.
std::optional<FlashVersion> ParseFlashVersion(const std::string& text);
// A file version as its two 32-bit halves hold it.
FlashVersion FlashVersionFromFile(uint32_t mostSignificant, uint32_t leastSignificant);

// Builds 32.0.0.371 and later carry the player's end of life: since 12 January 2021 they refuse
// every movie, so the control is created and loads, and shows nothing.
inline constexpr FlashVersion kFirstEndOfLifeFlash{32, 0, 0, 371};
bool IsEndOfLifeFlash(const FlashVersion& version);

// Whether the created Flash control is kept. Forced "flash" keeps it whatever its version; "auto"
// keeps only a control whose version is known and before the end of life, since an unknown one
// may be the kind that shows nothing; "native" never asks for the control.
bool KeepFlash(PlayerSetting setting, const std::optional<FlashVersion>& version);

// Whether the Flash control is asked for at all: only for a template with a movie of its own
// ("main.swf"), and not when the setting says "native". A template without a movie is ours to
// play, whatever Flash the system has ("flash" included: there is nothing for it to play).
bool MayUseFlash(PlayerSetting setting, bool templateHasMovie);

}  // namespace lumora::host
