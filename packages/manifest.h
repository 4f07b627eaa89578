#pragma once
// Update manifests: the server's list of offered files and the local "version.xml" that records
// the installed versions. Both updaters compare the two to decide what to download.
#include <cstdint>
#include <map>
#include <string>

namespace lumora {

struct UpdateItem {
  std::string version;
  std::string desc;
  std::string url;
  int32_t size = 0;
  bool zip = false;
  std::string md5;
};

// Orders keys by their bytes in the ANSI code page, as the stored manifests do; keys whose ANSI
// bytes agree (characters the code page lacks) fall back to their UTF-8 bytes.
struct AnsiKeyLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

// Normalised path (UTF-8) → item. Paths that differ only in letter case are different files.
using ManifestMap = std::map<std::string, UpdateItem, AnsiKeyLess>;

// Forward slashes become backslashes and runs of backslashes collapse to one. Nothing else
// changes (no trimming, no case folding, a leading backslash stays).
std::string NormaliseManifestPath(const std::string& path);

// A version text as a comparable number: up to four dotted parts, each converted like atoi and
// shifted into one 32-bit value (a part above 255 spills into the part before it).
int32_t VersionNumber(const std::string& version);

// A manifest path that can be joined onto the staging folder without leaving it (no drive, no
// ".." component). A server answer naming anything else is refused.
bool IsSafeManifestPath(const std::string& path);

// The local manifest's file name, in the program folder and in "Menu" (and their staged copies).
inline constexpr char kManifestName[] = "version.xml";

// Fills local from a "version.xml"; an unreadable file leaves local empty.
void ReadLocalManifest(const std::string& file, ManifestMap& local);
// Fills updates from a downloaded remote manifest; false when it cannot be loaded or parsed.
bool ReadRemoteManifest(const std::string& file, ManifestMap& updates);
// The same from the document's bytes (the fuzz target uses this).
bool ParseRemoteManifest(const std::string& bytes, ManifestMap& updates);
// Keeps only the entries that local lacks or holds with a lower version number.
void SelectUpdates(ManifestMap& updates, const ManifestMap& local);
// Copies every update entry over (or into) local.
void MergeIntoLocal(const ManifestMap& updates, ManifestMap& local);
// Writes local as "version.xml" (GBK, declaration "gb2312"); true when saved.
bool WriteLocalManifest(const std::string& file, const ManifestMap& local);

}  // namespace lumora
