// POSIX stand-in of the ANSI code page: GBK (code page 936) through iconv.
#include "base/ansi.h"

#include <iconv.h>

#include <cerrno>

namespace lumora {

namespace {

// One converter per direction and thread, opened on first use: opening one costs more than most
// conversions, and sorting a manifest converts every key many times.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    return cd_;
  }

 private:
  iconv_t cd_;
};

}  // namespace

static std::string Convert(const Converter& converter, const std::string& in, bool fromUtf8) {
  if (!converter.ok()) return in;
  iconv_t cd = converter.get();
  std::string out;
  out.resize(in.size() * 4 + 8);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = &out[0];
  size_t dstLeft = out.size();
  while (srcLeft > 0) {
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) break;  // cannot happen with 4x room
    // An unconvertible or broken sequence: emit '?' (or U+FFFD) and skip one character.
    size_t skip = 1;
    if (fromUtf8) {
      unsigned char c = static_cast<unsigned char>(*src);
      skip = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      if (skip > srcLeft) skip = srcLeft;
      // One '?' per UTF-16 unit, as the platform does: two for a character beyond the BMP.
      for (int q = skip == 4 ? 2 : 1; q > 0; --q) {
        *dst++ = '?';
        --dstLeft;
      }
    } else {
      skip = (static_cast<unsigned char>(*src) >= 0x81 && srcLeft >= 2) ? 2 : 1;
      const char repl[] = "\xEF\xBF\xBD";
      for (char c : std::string(repl)) { *dst++ = c; --dstLeft; }
    }
    src += skip;
    srcLeft -= skip;
  }
  out.resize(out.size() - dstLeft);
  return out;
}

std::string ToAnsi(const std::string& utf8) {
  thread_local const Converter converter("CP936", "UTF-8");
  return Convert(converter, utf8, true);
}
std::string FromAnsi(const std::string& ansi) {
  thread_local const Converter converter("UTF-8", "CP936");
  return Convert(converter, ansi, false);
}

// The stand-in's code page is GBK already.
std::string FromGbk(const std::string& gbk) { return FromAnsi(gbk); }

}  // namespace lumora
