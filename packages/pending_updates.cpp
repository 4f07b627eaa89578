#include "packages/pending_updates.h"

#include "base/files.h"
#include "base/paths.h"
#include "base/protocol.h"
#include "packages/manifest.h"

namespace lumora {

static bool MoveStagedMenu(const std::string& staged, const std::string& menu) {
  if (!files::CreateFolders(menu)) return false;
  bool ok = true;
  for (const files::Entry& e : files::List(staged)) {
    if (e.name == kManifestName) continue;
    ok = files::MoveTree(JoinPath(staged, e.name), JoinPath(menu, e.name)) && ok;
  }
  return ok && files::MoveTree(JoinPath(staged, kManifestName), JoinPath(menu, kManifestName));
}

PendingResult FinishPendingUpdates(const std::string& programFolder) {
  PendingResult result;
  std::string staged = JoinPath(programFolder, protocol::kStagedMenuFolder);
  if (files::IsFile(JoinPath(staged, kManifestName))) {
    result.menuMoved = MoveStagedMenu(staged, JoinPath(programFolder, protocol::kMenuFolder));
  }
  std::string fresh = JoinPath(programFolder, protocol::kUpdaterNewExe);
  if (files::IsFile(fresh)) {
    std::string updater = JoinPath(programFolder, protocol::kUpdaterExe);
    result.updaterSwapped = files::CopyTree(fresh, updater) && files::DeleteTree(fresh);
  }
  return result;
}

}  // namespace lumora
