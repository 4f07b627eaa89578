// The two forms of a profile file on disk: ANSI, and UTF-16 with a byte-order mark.
#include "base/ansi.h"
#include "base/file_replace.h"
#include "base/files.h"
#include "base/profile.h"
#include "base/text.h"

namespace lumora::profile {

bool MakeUnicode(const std::string& file) {
  std::string raw;
  if (files::Exists(file) && !files::ReadAll(file, raw)) return false;
  if (raw.compare(0, 2, kUtf16LeBom) == 0) return true;
  // Never in place: the file may hold the only record of the user's wallpaper, and a crash or a
  // full disk halfway through an in-place rewrite would lose it.
  return files::WriteReplacing(file, Utf8ToUtf16LeFile(FromAnsi(raw)));
}

bool FitsAnsi(const std::string& text) { return FromAnsi(ToAnsi(text)) == text; }

}  // namespace lumora::profile
