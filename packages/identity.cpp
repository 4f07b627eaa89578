#include "packages/identity.h"

#include "base/ansi.h"
#include "base/files.h"
#include "base/paths.h"
#include "base/profile.h"
#include "base/text.h"

#ifndef LUMORA_DEFAULT_SERVER
#define LUMORA_DEFAULT_SERVER "http://lumora.example.com"
#endif

namespace lumora {

static std::string EditionIni(const std::string& programFolder) { return JoinPath(programFolder, kEditionFile); }

std::string ReadEdition(const std::string& programFolder) {
  return profile::ReadString(EditionIni(programFolder), kEditionSection, kEditionKey, "unknown", 1023);
}

namespace {

// The value of key in section of an ANSI INI text, as the profile functions find it (names
// without regard to case, the first one counts, blanks trimmed, one pair of quotes dropped), as
// the bytes stored. No GBK byte of a name can be taken for '[' at a line's start or for '='
// before an ASCII key, so the bytes can be searched without decoding them.
std::string AnsiIniValue(const std::string& text, const std::string& section, const std::string& key) {
  bool inSection = false;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = Trim(text.substr(pos, end - pos));
    pos = end + 1;
    if (!line.empty() && line.front() == '[') {
      size_t close = line.find(']');
      inSection = close != std::string::npos && EqualsNoCase(Trim(line.substr(1, close - 1)), section);
      continue;
    }
    size_t eq = line.find('=');
    if (!inSection || eq == std::string::npos || !EqualsNoCase(Trim(line.substr(0, eq)), key)) continue;
    std::string value = Trim(line.substr(eq + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    return value;
  }
  return std::string();
}

}  // namespace

std::string ReadPublisher(const std::string& programFolder) {
  // The build packs the signer's name in GBK. Read through the system's code page it would not
  // match the certificate's name on a machine with another code page or the UTF-8 setting, so
  // the bytes are decoded as GBK here; a Unicode file reads the same everywhere.
  std::string file = EditionIni(programFolder), raw;
  if (!files::ReadAll(file, raw)) return std::string();
  if (raw.compare(0, 2, "\xFF\xFE") == 0) return profile::ReadString(file, kEditionSection, kPublisherKey, "", 1023);
  return FromGbk(AnsiIniValue(raw, kEditionSection, kPublisherKey));
}

std::string ReadServerBase(const std::string& programFolder) {
  std::string base = Trim(profile::ReadString(EditionIni(programFolder), kEditionSection, kServerKey, "", 1023));
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base.empty() ? std::string(LUMORA_DEFAULT_SERVER) : base;
}

std::string FormatHardwareAddress(const unsigned char* a, size_t length) {
  if (!a || length < 6) return std::string();
  return Format("%02X%02X%02X%02X%02X%02X", a[0], a[1], a[2], a[3], a[4], a[5]);
}

std::string FormatRelease(uint16_t major, uint16_t minor, uint16_t build, uint16_t revision) {
  return Format("%d.%d.%d.%d", major, minor, build, revision);
}

std::string FormatRelease(uint32_t ms, uint32_t ls) {
  return FormatRelease(static_cast<uint16_t>(ms >> 16), static_cast<uint16_t>(ms & 0xFFFF),
                       static_cast<uint16_t>(ls >> 16), static_cast<uint16_t>(ls & 0xFFFF));
}

std::string AdScriptUrl(const std::string& base) { return base + "/v2/ad.php"; }

std::string AdPaneUrl(const std::string& base, const ClientIdentity& id, AdBlock block) {
  return Format("%s?mac=%s&edition=%s&release=%s&block=", AdScriptUrl(base).c_str(), id.mac.c_str(),
                id.edition.c_str(), id.release.c_str()) +
         (block == AdBlock::Upper ? "1" : "2");
}

std::string VersionListUrl(const std::string& base, const ClientIdentity& id) {
  return Format("%s?mac=%s&edition=%s&release=%s", (base + "/v2/version.php").c_str(), id.mac.c_str(),
                id.edition.c_str(), id.release.c_str());
}

std::string ChooserQuery(const ClientIdentity& id) {
  return Format("mac=%s&edition=%s&release=%s", id.mac.c_str(), id.edition.c_str(), id.release.c_str());
}

std::string ChooserUrl(const std::string& base, const ClientIdentity& id) {
  return Format("%s?%s", (base + "/v2/template.php").c_str(), ChooserQuery(id).c_str());
}

std::string UpdateManifestUrl(const std::string& base, const ClientIdentity& id) {
  return Format("%s?edition=%s&mac=%s", (base + "/v2/update.php").c_str(), id.edition.c_str(), id.mac.c_str());
}

std::string MenuManifestUrl(const std::string& base, const ClientIdentity& id) {
  return Format("%s?edition=%s&mac=%s", (base + "/v2/ravelin.php").c_str(), id.edition.c_str(), id.mac.c_str());
}

}  // namespace lumora
