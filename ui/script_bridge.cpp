#include "ui/script_bridge.h"

#include "base/maker_site.h"
#include "base/text.h"

namespace lumora::browser {
namespace {

bool StartsNoCase(const std::string& s, const char* prefix) {
  return AsciiLower(s.substr(0, std::char_traits<char>::length(prefix))) == prefix;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Unescaped(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string WebSite(const std::string& address, size_t schemeLength, const char* defaultPort) {
  const std::string scheme = AsciiLower(address.substr(0, schemeLength));
  const size_t start = schemeLength + 3;  // after "://"
  std::string authority = address.substr(start, address.find_first_of("/?#\\", start) - start);
  const size_t at = authority.rfind('@');
  if (at != std::string::npos) authority = authority.substr(at + 1);
  std::string host = authority, port = defaultPort;
  const size_t colon = authority.rfind(':');
  if (colon != std::string::npos && authority.find(']', colon) == std::string::npos) {
    host = authority.substr(0, colon);
    if (colon + 1 < authority.size()) port = authority.substr(colon + 1);
  }
  if (host.empty()) return std::string();
  return scheme + "://" + AsciiLower(host) + ":" + port;
}

// "scheme://host:port" → "host"; empty for a file's site.
std::string HostOf(const std::string& site) {
  const size_t sep = site.find("://");
  if (sep == std::string::npos) return std::string();
  return site.substr(sep + 3, site.rfind(':') - sep - 3);
}

}  // namespace

std::string DocumentSite(const std::string& address) {
  if (StartsNoCase(address, "http://")) return WebSite(address, 4, "80");
  if (StartsNoCase(address, "https://")) return WebSite(address, 5, "443");
  if (StartsNoCase(address, "file:")) {
    std::string path = Unescaped(address.substr(5, address.find_first_of("?#") - 5));
    for (char& c : path)
      if (c == '\\') c = '/';
    size_t first = path.find_first_not_of('/');
    if (first == std::string::npos) return std::string();
    return "file:" + AsciiLower(path.substr(first));
  }
  return std::string();
}

bool IsMakerDocument(const std::string& documentAddress, const std::vector<std::string>& startAddresses) {
  const std::string site = DocumentSite(documentAddress);
  if (site.empty()) return false;
  if (HostOf(site) == HostOf(DocumentSite(kMakerHomePage))) return true;
  for (const std::string& start : startAddresses)
    if (DocumentSite(start) == site) return true;
  return false;
}

bool IsWidgetAddress(const std::string& address) {
  return !DocumentSite(address).empty() && (StartsNoCase(address, "http://") || StartsNoCase(address, "https://"));
}

}  // namespace lumora::browser
