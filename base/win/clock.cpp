#include "base/clock.h"

#include "base/win/wstr.h"

namespace lumora {

uint32_t PlatformTickCount() { return GetTickCount(); }

std::string TempFolder() {
  wchar_t buf[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, buf);
  return (n == 0 || n > MAX_PATH) ? std::string("C:\\") : U8(buf, static_cast<int>(n));
}

}  // namespace lumora
