#include "duskwall/host_settings.h"

#include "base/paths.h"
#include "base/text.h"

namespace lumora::host {

namespace {
constexpr size_t kMaxPathChars = 259;  // MAX_PATH less its terminating zero, in UTF-16 units
}

std::string HandleText(long long handle) { return std::to_string(handle); }

WallpaperSave SaveWallpaper(const std::string& stored, const std::string& systemWallpaper) {
  if (stored != kNoWallpaper) return {stored, false};
  return {systemWallpaper, true};
}

std::optional<std::string> WallpaperToRestore(const std::string& saved, const std::string& templateBackground) {
  if (saved == kNoWallpaper) return std::nullopt;
  if (saved.empty()) return saved;
  // Counted as the system counts it: a Chinese character is one unit, though three bytes here.
  if (Utf8ToUtf16(saved).size() > kMaxPathChars) return std::nullopt;
  for (unsigned char c : saved)
    if (c < 0x20 || c == 0x7F || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|')
      return std::nullopt;
  if (!templateBackground.empty() && NormalisedForCompare(saved) == NormalisedForCompare(templateBackground))
    return std::nullopt;
  return saved;
}

}  // namespace lumora::host
