#include "packages/identity.h"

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

std::string ReadPublisher(const std::string& programFolder) {
  return profile::ReadString(EditionIni(programFolder), kEditionSection, kPublisherKey, "", 1023);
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
