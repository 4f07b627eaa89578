#pragma once
// The three strings that identify this installation in every request to the maker's server, and
// the request URLs that carry them. The values go into the URLs as they are, unencoded.
#include <cstddef>
#include <cstdint>
#include <string>

namespace lumora {

struct ClientIdentity {
  std::string edition = "unknown";
  std::string mac;
  std::string release = "unknown";
};

inline constexpr char kEditionFile[] = "Edition.ini";
inline constexpr char kEditionSection[] = "GLOBAL";
inline constexpr char kEditionKey[] = "Edition";
// The subject name the signer certificate of every downloaded module must carry.
inline constexpr char kPublisherKey[] = "Publisher";

// The server base (scheme, host, optional port): "Server" of "GLOBAL", else the build's setting;
// tests point it at the stand-in server.
inline constexpr char kServerKey[] = "Server";

// "Edition" of "GLOBAL" in the program folder's "Edition.ini" (at most 1022 characters);
// "unknown" when the file or the key is missing (an empty value stays empty).
std::string ReadEdition(const std::string& programFolder);
// "Publisher" of "GLOBAL" in "Edition.ini"; empty when missing, which makes every module fail
// the signature check. The build writes it in GBK, and it is decoded as GBK whatever the system's
// code page (a UTF-16 file is read as such), so it compares with the certificate's name as Unicode.
std::string ReadPublisher(const std::string& programFolder);
// "Server" of "GLOBAL" in "Edition.ini" without trailing slashes; the build's setting
// (LUMORA_SERVER_BASE) when the key is missing or empty.
std::string ReadServerBase(const std::string& programFolder);
// Twelve upper-case hexadecimal digits from the first six bytes of the first adapter's address
// field as the front end read it (bytes beyond the declared address length print as they are).
// Empty when the adapter query failed (address == nullptr) or fewer than six bytes are given.
std::string FormatHardwareAddress(const unsigned char* address, size_t length);
// The file version words (major, minor, build, revision) as "1.2.3.4".
std::string FormatRelease(uint16_t major, uint16_t minor, uint16_t build, uint16_t revision);
// The same from the two double words of the fixed file information.
std::string FormatRelease(uint32_t fileVersionMS, uint32_t fileVersionLS);

// Request URLs; base is the server's scheme and host.
enum class AdBlock { Upper = 1, Lower = 2 };
std::string AdPaneUrl(const std::string& base, const ClientIdentity& id, AdBlock block);
std::string AdScriptUrl(const std::string& base);  // the probe's target, no query
std::string VersionListUrl(const std::string& base, const ClientIdentity& id);
std::string ChooserQuery(const ClientIdentity& id);
std::string ChooserUrl(const std::string& base, const ClientIdentity& id);
std::string UpdateManifestUrl(const std::string& base, const ClientIdentity& id);
std::string MenuManifestUrl(const std::string& base, const ClientIdentity& id);

}  // namespace lumora
