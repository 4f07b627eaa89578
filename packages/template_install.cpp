#include "packages/template_install.h"

#include <algorithm>

#include "base/files.h"
#include "base/paths.h"
#include "packages/install.h"
#include "packages/zip_reader.h"

namespace lumora {
namespace {

std::string Beside(const std::string& templateFolder, const char* name) {
  return JoinPath(ParentOf(TrimTrailingSeparators(templateFolder)), name);
}

// Every entry into staging. A file whose folder the package does not make but the installed
// tree has gets that folder in staging too, as an unpack straight into the tree would find it.
bool UnpackIntoStaging(const std::string& package, const std::string& staging, const std::string& live) {
  zip::Archive archive;
  if (!archive.Open(package)) return false;
  for (int i = 0; i < archive.Count(); ++i) {
    const zip::EntryInfo* e = archive.Info(i);
    if (!e || !zip::IsSafeEntryName(e->name)) return false;
    if (!e->isFolder) {
      std::string name = e->name;
      std::replace(name.begin(), name.end(), '/', '\\');
      std::string parent = ParentOf(name);
      if (!parent.empty() && !files::IsFolder(JoinPath(staging, parent)) && files::IsFolder(JoinPath(live, parent)))
        files::CreateFolders(JoinPath(staging, parent));
    }
    if (!archive.ExtractUnder(i, staging)) return false;
  }
  return true;
}

}  // namespace

bool InstallTemplatePackage(const std::string& package, const std::string& templateFolder,
                            const PlacedCheck& check) {
  std::string live = TrimTrailingSeparators(templateFolder);
  std::string staging = Beside(live, kTemplateStagingFolder);
  if (!RecoverTemplateInstall(live)) return false;
  bool ok = files::CreateFolders(staging) && UnpackIntoStaging(package, staging, live) &&
            InstallStagedTree(staging, live, Beside(live, kTemplateKeptFolder), Beside(live, kTemplateJournal), check);
  files::DeleteTree(staging);
  return ok;
}

bool RecoverTemplateInstall(const std::string& templateFolder) {
  std::string live = TrimTrailingSeparators(templateFolder);
  bool ok = RecoverInterruptedTreeInstall(live, Beside(live, kTemplateKeptFolder), Beside(live, kTemplateJournal));
  return files::DeleteTree(Beside(live, kTemplateStagingFolder)) && ok;
}

}  // namespace lumora
