#include "base/widget_command.h"

#include "base/text.h"

namespace lumora::protocol {
namespace {

bool StartsNoCase(const std::string& s, const char* prefix) {
  return AsciiLower(s.substr(0, std::char_traits<char>::length(prefix))) == prefix;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// "C:\..." / "C:/..." or "\\server\...".
bool IsWindowsPath(const std::string& s) {
  if (s.size() >= 3 && IsLetter(s[0]) && s[1] == ':' && (s[2] == '\\' || s[2] == '/')) return true;
  return s.size() >= 3 && s[0] == '\\' && s[1] == '\\' && s[2] != '\\';
}

std::string Quoted(const std::string& path) {
  return path.find(' ') == std::string::npos ? path : "\"" + path + "\"";
}

std::string Escaped(const std::string& s, const char* which) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (std::char_traits<char>::find(which, std::char_traits<char>::length(which), c))
      out += Format("%%%02X", static_cast<unsigned char>(c));
    else
      out += c;
  }
  return out;
}

}  // namespace

std::string FileAddress(const std::string& windowsPath) {
  std::string path = Escaped(windowsPath, " %#\"");
  for (char& c : path)
    if (c == '\\') c = '/';
  if (path.compare(0, 2, "//") == 0) return "file:" + path;  // a share: file://server/share/...
  return "file:///" + path;
}

std::string WidgetAddressField(const std::string& address) {
  if (IsWindowsPath(address)) return FileAddress(address);
  return Escaped(address, " \"");
}

std::string WidgetCommandLine(const std::string& ownPath, const WidgetStart& start) {
  std::string line = Quoted(ownPath) + " " + WidgetAddressField(start.address) + " " + std::to_string(start.width) +
                     " " + std::to_string(start.height) + (start.framed ? " 1" : " 0");
  if (start.mask) {
    const std::string& mask = *start.mask;
    const bool downloaded = StartsNoCase(mask, "http://") || StartsNoCase(mask, "https://");
    line += " " + (downloaded ? Escaped(mask, " \"") : Quoted(mask));
  }
  return line;
}

}  // namespace lumora::protocol
