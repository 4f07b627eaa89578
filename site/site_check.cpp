// Reads a published site back with the programs' own readers, so a site that any client would
// refuse never goes out:
//
//   site_check SITE BASE
//
// For the default answers (SITE/v2) and every edition's (SITE/e/NAME/v2): the version list as the
// main program parses it, each package unpacked as the main program installs it and its
// "template.info" read back (ID and version must be the offer's), its announced size; both update
// manifests as the updaters parse them, each file's size and MD5, each zipped file a package of
// one sound entry. Every address must lie under BASE and name a file of SITE. Prints what it
// checked; exits 1 on the first kind of fault it finds (all faults are listed).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/paths.h"
#include "lumora/templates.h"
#include "packages/manifest.h"
#include "packages/md5.h"
#include "packages/template_offers.h"
#include "packages/unpack.h"
#include "packages/zip_reader.h"

namespace lumora {
namespace {

int g_faults = 0;

void Fault(const std::string& what) {
  std::fprintf(stderr, "site_check: %s\n", what.c_str());
  ++g_faults;
}

// The site file an address names; empty (and a fault) when it lies elsewhere or is missing.
std::string LocalFile(const std::string& site, const std::string& base, const std::string& url) {
  if (url.compare(0, base.size() + 1, base + "/") != 0) {
    Fault(url + ": not under " + base);
    return std::string();
  }
  std::string rel = url.substr(base.size() + 1);
  if (rel.find("..") != std::string::npos || rel.find_first_of("?#\\") != std::string::npos) {
    Fault(url + ": not a plain file address");
    return std::string();
  }
  std::string path = JoinPath(site, rel);
  if (!files::IsFile(path)) {
    Fault(url + ": no such file in the site");
    return std::string();
  }
  return path;
}

// A site file's path as its address shows it.
std::string Shown(const std::string& site, const std::string& file) {
  std::string rel = file.substr(site.size());
  for (char& c : rel)
    if (c == '\\') c = '/';
  return rel;
}

long long SizeOf(const std::string& path) {
  std::string data;
  return files::ReadAll(path, data) ? static_cast<long long>(data.size()) : -1;
}

// The folder inside an unpacked package that holds its template.info.
std::string TemplateFolderIn(const std::vector<std::string>& written) {
  for (const std::string& path : written)
    if (FileNameOf(path) == kTemplateInfoFile) return ParentOf(path);
  return std::string();
}

void CheckVersionList(const std::string& site, const std::string& base, const std::string& file,
                      const std::string& scratch) {
  std::string bytes;
  if (!files::ReadAll(file, bytes)) return Fault(file + ": unreadable");
  std::vector<TemplateOffer> offers = ParseVersionList(DecodeVersionList(bytes));
  size_t listed = 0;
  for (size_t at = bytes.find("<template>"); at != std::string::npos; at = bytes.find("<template>", at + 1)) ++listed;
  if (offers.size() != listed) Fault(file + ": " + std::to_string(listed - offers.size()) + " offers the program drops");
  int n = 0;
  for (const TemplateOffer& offer : offers) {
    std::string package = LocalFile(site, base, offer.url);
    if (package.empty()) continue;
    if (SizeOf(package) != offer.size) Fault(offer.url + ": announced size differs from the file's");
    std::string into = JoinPath(scratch, std::to_string(offer.id) + "-" + std::to_string(n++));
    files::CreateFolders(into);
    std::vector<std::string> written;
    if (!UnpackIntoFolder(package, into, &written)) {
      Fault(offer.url + ": the package does not unpack");
      continue;
    }
    std::optional<TemplateInfo> info = ReadTemplateInfo(TemplateFolderIn(written));
    if (!info) Fault(offer.url + ": no readable template.info");
    else if (info->id != offer.id || info->version != offer.version)
      Fault(offer.url + ": its template.info says " + std::to_string(info->id) + " version " +
            std::to_string(info->version));
  }
  std::printf("   %-40s %zu templates\n", Shown(site, file).c_str(), offers.size());
}

void CheckManifest(const std::string& site, const std::string& base, const std::string& file) {
  ManifestMap items;
  if (!ReadRemoteManifest(file, items)) return Fault(file + ": not a manifest the updaters read");
  size_t listed = 0;
  std::string bytes;
  files::ReadAll(file, bytes);
  for (size_t at = bytes.find("<file>"); at != std::string::npos; at = bytes.find("<file>", at + 1)) ++listed;
  if (items.size() != listed) Fault(file + ": entries the updaters skip or merge");
  long long total = 0;
  for (const auto& [path, item] : items) {
    if (!IsSafeManifestPath(path)) Fault(file + ": unsafe path " + path);
    if (item.md5.empty()) Fault(path + ": no MD5");
    std::string local = LocalFile(site, base, item.url);
    if (local.empty()) continue;
    if (SizeOf(local) != item.size) Fault(path + ": announced size differs from the file's");
    if (!Md5Matches(item.md5, FileMd5(local))) Fault(path + ": MD5 differs from the file's");
    if (item.zip) {
      zip::Archive archive;
      if (!archive.Open(local) || archive.Count() != 1 || !archive.Info(0) ||
          !archive.Read(0, [](const char*, size_t) { return true; }))
        Fault(path + ": not a package of one sound entry");
    }
    total += item.size;
  }
  std::printf("   %-40s %zu files, %lld bytes\n", Shown(site, file).c_str(), items.size(), total);
}

void CheckAnswers(const std::string& site, const std::string& base, const std::string& v2, const std::string& scratch) {
  if (files::IsFile(JoinPath(v2, "version.php"))) CheckVersionList(site, base, JoinPath(v2, "version.php"), scratch);
  for (const char* name : {"update.php", "ravelin.php"})
    if (files::IsFile(JoinPath(v2, name))) CheckManifest(site, base, JoinPath(v2, name));
}

}  // namespace
}  // namespace lumora

int main(int argc, char** argv) {
  using namespace lumora;
  if (argc != 3) {
    std::fprintf(stderr, "usage: site_check SITE BASE\n");
    return 2;
  }
  std::string site = TrimTrailingSeparators(argv[1]), base = TrimTrailingSeparators(argv[2]);
  std::string scratch = JoinPath(site, ".check");
  files::DeleteTree(scratch);
  for (const char* page : {"version.php", "template.php", "ad.php", "update.php", "ravelin.php"})
    if (!files::IsFile(JoinPath(site, std::string("v2/") + page))) Fault(std::string("no v2/") + page);
  CheckAnswers(site, base, JoinPath(site, "v2"), scratch);
  for (const files::Entry& e : files::List(JoinPath(site, "e")))
    if (e.isFolder) CheckAnswers(site, base, JoinPath(site, "e/" + e.name + "/v2"), scratch);
  files::DeleteTree(scratch);
  if (g_faults) {
    std::fprintf(stderr, "site_check: %d faults\n", g_faults);
    return 1;
  }
  std::printf("site_check: ok\n");
  return 0;
}
