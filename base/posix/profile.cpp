// POSIX stand-in of the private-profile functions, following what the platform does: names match
// without regard to case, values are trimmed and lose one pair of surrounding quotes, a write keeps
// every other line as it was and uses CRLF line ends; the file is ANSI (GBK) on disk, or UTF-16
// with a byte-order mark, a form a write keeps.
#include "base/profile.h"

#include <vector>

#include "base/ansi.h"
#include "base/files.h"
#include "base/text.h"

namespace lumora::profile {
namespace {

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    size_t end = nl == std::string::npos ? text.size() : nl;
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

bool IsUnicode(const std::string& raw) { return raw.compare(0, 2, kUtf16LeBom) == 0; }

// The file's text as UTF-8, from either form.
std::string Decode(const std::string& raw) { return IsUnicode(raw) ? Utf16LeFileToUtf8(raw) : FromAnsi(raw); }

bool IsSectionLine(const std::string& line, std::string* name) {
  std::string t = Trim(line);
  if (t.empty() || t[0] != '[') return false;
  size_t close = t.find(']');
  std::string inner = t.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  if (name) *name = Trim(inner);
  return true;
}

// Splits "key = value"; false for comments, blank lines and lines without '='.
bool SplitKey(const std::string& line, std::string* key, std::string* value) {
  std::string t = Trim(line);
  if (t.empty() || t[0] == ';') return false;
  size_t eq = t.find('=');
  if (eq == std::string::npos) return false;
  *key = Trim(t.substr(0, eq));
  *value = Trim(t.substr(eq + 1));
  return true;
}

std::string Unquote(const std::string& v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

bool Lookup(const std::string& file, const std::string& section, const std::string& key, std::string* value) {
  std::string raw;
  if (!files::ReadAll(file, raw)) return false;
  bool inSection = false;
  for (const std::string& line : SplitLines(Decode(raw))) {
    std::string name, k, v;
    if (IsSectionLine(line, &name)) {
      inSection = EqualsNoCase(name, Trim(section));
    } else if (inSection && SplitKey(line, &k, &v) && EqualsNoCase(k, Trim(key))) {
      *value = Unquote(v);
      return true;
    }
  }
  return false;
}

}  // namespace

std::string ReadString(const std::string& file, const std::string& section, const std::string& key,
                       const std::string& def, size_t bufferChars) {
  std::string value;
  if (!Lookup(file, section, key, &value)) value = def;
  if (bufferChars == 0) return std::string();
  std::u16string wide = Utf8ToUtf16(value);
  if (wide.size() > bufferChars - 1) {
    wide.resize(bufferChars - 1);
    value = Utf16ToUtf8(wide);
  }
  return value;
}

int ReadInt(const std::string& file, const std::string& section, const std::string& key, int def) {
  std::string value;
  if (!Lookup(file, section, key, &value) || value.empty()) return def;
  size_t i = 0;
  while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
  unsigned base = 10;
  if (i + 1 < value.size() && value[i] == '0' && (value[i + 1] == 'x' || value[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  uint32_t result = 0;
  for (; i < value.size(); ++i) {
    char c = value[i];
    unsigned d;
    if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
    else if (base == 16 && c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
    else break;
    if (d >= base) break;
    result = result * base + d;
  }
  return static_cast<int>(negative ? 0u - result : result);
}

bool WriteString(const std::string& file, const std::string& section, const std::string& key,
                 const std::string& value) {
  std::string raw;
  files::ReadAll(file, raw);
  std::vector<std::string> lines = SplitLines(Decode(raw));
  std::string entry = Trim(key) + "=" + value;
  bool inSection = false;
  long sectionEnd = -1;  // index after the last key line of the matching section
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string name, k, v;
    if (IsSectionLine(lines[i], &name)) {
      if (inSection) break;
      inSection = EqualsNoCase(name, Trim(section));
      if (inSection) sectionEnd = static_cast<long>(i) + 1;
    } else if (inSection) {
      if (SplitKey(lines[i], &k, &v) && EqualsNoCase(k, Trim(key))) {
        lines[i] = k + "=" + value;  // the stored name keeps its case
        sectionEnd = -2;
        break;
      }
      if (!Trim(lines[i]).empty()) sectionEnd = static_cast<long>(i) + 1;
    }
  }
  if (sectionEnd >= 0) {
    lines.insert(lines.begin() + sectionEnd, entry);
  } else if (sectionEnd == -1) {
    lines.push_back("[" + Trim(section) + "]");
    lines.push_back(entry);
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return files::WriteAll(file, IsUnicode(raw) ? Utf8ToUtf16LeFile(text) : ToAnsi(text));
}

}  // namespace lumora::profile
