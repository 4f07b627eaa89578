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

// Every entry into staging; the folders a file needs are made there as it is unpacked.
bool UnpackIntoStaging(const std::string& package, const std::string& staging) {
  zip::Archive archive;
  if (!archive.Open(package)) return false;
  for (int i = 0; i < archive.Count(); ++i) {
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
  bool ok = files::CreateFolders(staging) && UnpackIntoStaging(package, staging) &&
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
