// POSIX side of the byte-size formatter: the shell's English form. Below 1024 the number of
// bytes; above, three significant digits of the largest fitting unit, truncated, not rounded.
#include "packages/byte_size.h"

#include <cmath>

#include "base/text.h"

namespace lumora {

std::string FormatByteSize(uint64_t bytes) {
  if (bytes < 1024) return Format("%u bytes", static_cast<unsigned>(bytes));
  static const char* const kUnits[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
  // A tiny nudge keeps exact multiples of 1024 from falling just below their step.
  long double value = static_cast<long double>(bytes) + 0.00001L;
  long double unit = 1024.0L;
  for (int u = 0;; ++u) {
    long double scaled = value / unit;
    if (scaled < 1000.0L || u == 5) {
      int decimals = scaled < 10.0L ? 2 : scaled < 100.0L ? 1 : 0;
      long double step = decimals == 2 ? 100.0L : decimals == 1 ? 10.0L : 1.0L;
      long double shown = std::floor(scaled * step) / step;
      return Format("%.*Lf %s", decimals, shown, kUnits[u]);
    }
    unit *= 1024.0L;
  }
}

}  // namespace lumora
