// Win32 side of the byte-size formatter: the shell's own.
#include "packages/byte_size.h"

#include <windows.h>
#include <shlwapi.h>

#include "base/win/wstr.h"

namespace lumora {

std::string FormatByteSize(uint64_t bytes) {
  wchar_t buf[256] = {};
  if (!StrFormatByteSizeW(static_cast<LONGLONG>(bytes), buf, 256)) return std::string();
  return U8(buf);
}

}  // namespace lumora
