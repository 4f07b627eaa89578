#include "packages/install.h"

#include <cstdio>
#include <set>

#include "base/files.h"
#include "base/paths.h"
#include "base/protocol.h"
#include "base/text.h"

namespace lumora {
namespace {

// Relative path of a staged file: a full path under the staging folder loses that prefix, and
// leading separators go (a manifest path may begin with one).
std::string Relative(const std::string& stagingFolder, const std::string& path) {
  std::string rel = path;
  std::string prefix = TrimTrailingSeparators(stagingFolder) + "\\";
  if (rel.compare(0, prefix.size(), prefix) == 0) rel = rel.substr(prefix.size());
  size_t first = rel.find_first_not_of('\\');
  return first == std::string::npos ? std::string() : rel.substr(first);
}

constexpr char kCommitStep = 'C';

}  // namespace

bool InstallTransaction::Note(char step, const std::string& rel) const {
  FILE* f = files::Open(file_, "ab");
  if (!f) return false;
  bool ok = fprintf(f, "%c %s\n", step, rel.c_str()) > 0;
  ok = fflush(f) == 0 && ok;
  return fclose(f) == 0 && ok;
}

// Walks the journal's lines backwards; a step that never happened finds nothing to undo, so an
// undo may run again after one that stopped half way.
bool InstallTransaction::Undo() const {
  std::string text;
  files::ReadAll(file_, text);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) break;  // a line cut short was never acted on
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  bool ok = true;
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    if (it->size() < 3) continue;
    char step = (*it)[0];
    std::string rel = it->substr(2);
    std::string live = JoinPath(live_, rel), kept = JoinPath(kept_, rel);
    if (step == 'K') {
      if (files::Exists(kept)) ok = files::MoveTree(kept, live) && ok;
    } else if (step == 'A' || step == 'F') {
      ok = files::DeleteTree(live) && ok;
    }
  }
  return ok;
}

bool InstallTransaction::Committed() const {
  std::string text;
  files::ReadAll(file_, text);
  const std::string line = std::string(1, kCommitStep) + " ";
  return text.compare(0, line.size(), line) == 0 || text.find("\n" + line) != std::string::npos;
}

bool InstallTransaction::Recover(const std::function<bool()>& committedElsewhere) const {
  if (files::Exists(file_) && !Committed() && !(committedElsewhere && committedElsewhere()) && !Undo()) {
    return false;  // keep the journal and the kept files for the next try
  }
  return Finish();
}

bool InstallTransaction::Begin() const { return Finish(); }

bool InstallTransaction::Finish() const {
  bool ok = files::DeleteTree(kept_);
  return files::DeleteTree(file_) && ok;
}

bool InstallTransaction::Abort() const {
  if (!Undo()) return false;
  return Finish();
}

bool InstallTransaction::MarkCommitted() const { return Note(kCommitStep, "commit"); }

bool InstallTransaction::MakeParents(const std::string& rel) const {
  std::vector<std::string> missing;
  for (std::string folder = ParentOf(rel); !folder.empty(); folder = ParentOf(folder)) {
    std::string live = JoinPath(live_, folder);
    if (files::IsFolder(live)) break;
    if (files::Exists(live)) return false;  // a file where a folder is due
    missing.push_back(folder);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (!Note('F', *it) || !files::CreateFolders(JoinPath(live_, *it))) return false;
  }
  return true;
}

bool InstallTransaction::Place(const std::string& staged, const std::string& rel) const {
  // A line break in a name would forge a journal line.
  if (rel.empty() || rel.find_first_of("\r\n") != std::string::npos) return false;
  if (!MakeParents(rel)) return false;
  std::string live = JoinPath(live_, rel);
  if (files::IsFolder(live)) return false;  // a folder is never taken away to make room for a file
  if (files::Exists(live)) {
    std::string kept = JoinPath(kept_, rel);
    // A kept file is the only copy of the original: one target reached twice must not replace it.
    if (files::Exists(kept)) return false;
    if (!Note('K', rel) || !files::CreateFolders(ParentOf(kept)) || !files::MoveTree(live, kept)) return false;
  } else if (!Note('A', rel)) {
    return false;
  }
  return files::MoveTree(staged, live);
}

namespace {

InstallTransaction ProgramTransaction(const std::string& programFolder) {
  return InstallTransaction(programFolder, JoinPath(programFolder, kInstallKeptFolder),
                            JoinPath(programFolder, kInstallJournal));
}

}  // namespace

std::string InstalledPathOf(const std::string& relative) {
  return EqualsNoCase(relative, protocol::kUpdaterExe) ? std::string(protocol::kUpdaterNewExe) : relative;
}

InstallResult InstallStagedFiles(const std::string& stagingFolder, const std::vector<std::string>& staged,
                                 const std::string& programFolder, const ManifestMap& updates, ManifestMap& local,
                                 const std::string& manifestFile) {
  std::set<std::string> targets;
  for (const std::string& path : staged) {
    if (!AddTarget(targets, InstalledPathOf(Relative(stagingFolder, path)))) return InstallResult::MoveFailed;
  }
  // What an earlier install left half done is the only copy of the old program: never build on it.
  if (!RecoverInterruptedInstall(programFolder, manifestFile)) return InstallResult::RecoveryFailed;
  ManifestMap merged = local;
  MergeIntoLocal(updates, merged);
  std::string pending = manifestFile + kPendingManifestSuffix;
  if (!WriteLocalManifest(pending, merged)) {
    files::DeleteTree(pending);
    return InstallResult::ManifestNotWritten;
  }
  InstallTransaction journal = ProgramTransaction(programFolder);
  bool ok = journal.Begin();
  for (size_t i = 0; ok && i < staged.size(); ++i) {
    std::string rel = InstalledPathOf(Relative(stagingFolder, staged[i]));
    std::string source = JoinPath(stagingFolder, Relative(stagingFolder, staged[i]));
    ok = journal.Place(source, rel);
  }
  if (ok) ok = files::MoveTree(pending, manifestFile);  // the commit point
  if (!ok) {
    // The pending manifest marks the install as not committed: it stays with the journal and the
    // kept files until an undo has put everything back.
    if (!journal.Abort()) return InstallResult::RecoveryFailed;
    files::DeleteTree(pending);
    return InstallResult::MoveFailed;
  }
  journal.Finish();
  local = std::move(merged);
  return InstallResult::Installed;
}

std::string TargetKey(const std::string& relative) {
  std::string key, name;
  auto flush = [&] {
    while (!name.empty() && (name.back() == '.' || name.back() == ' ') && name != "..") name.pop_back();
    if (!name.empty()) key += (key.empty() ? "" : "\\") + name;
    name.clear();
  };
  for (char c : relative) {
    if (c == '\\' || c == '/') flush();
    else name += c;
  }
  flush();
  return AsciiUpper(key);
}

bool AddTarget(std::set<std::string>& keys, const std::string& relative) {
  std::string key = TargetKey(relative);
  if (keys.count(key)) return false;
  std::string inside = key + "\\";
  auto below = keys.lower_bound(inside);
  if (below != keys.end() && below->compare(0, inside.size(), inside) == 0) return false;
  for (std::string up = ParentOf(key); !up.empty(); up = ParentOf(up)) {
    if (keys.count(up)) return false;
  }
  keys.insert(key);
  return true;
}

bool RecoverInterruptedInstall(const std::string& programFolder, const std::string& manifestFile) {
  std::string pending = manifestFile + kPendingManifestSuffix;
  // Without the rename of the new manifest the install never happened: undo it.
  if (!ProgramTransaction(programFolder).Recover([&] { return !files::Exists(pending); })) return false;
  return files::DeleteTree(pending);
}

std::vector<std::string> FoldersWrittenInto(const std::string& programFolder, const ManifestMap& updates) {
  std::set<std::string> seen;
  std::vector<std::string> folders{programFolder};
  seen.insert(NormalisedForCompare(programFolder));
  for (const auto& entry : updates) {
    std::string rel = Relative(std::string(), entry.first);
    // Walk from the target's folder (a folder entry: the folder itself) up to the deepest one that
    // exists.
    std::string folder = !rel.empty() && rel.back() == '\\' ? TrimTrailingSeparators(rel) : ParentOf(rel);
    for (; !folder.empty(); folder = ParentOf(folder)) {
      std::string live = JoinPath(programFolder, folder);
      if (files::IsFolder(live)) {
        if (seen.insert(NormalisedForCompare(live)).second) folders.push_back(live);
        break;
      }
    }
  }
  return folders;
}

bool CanCreateFileIn(const std::string& folder) {
  std::string probe = JoinPath(folder, "~lumora_write_check.tmp");
  FILE* f = files::Open(probe, "wb");
  if (!f) return false;
  bool ok = fputc('x', f) != EOF;
  ok = fclose(f) == 0 && ok;
  return files::DeleteTree(probe) && ok;
}

namespace {

// Every folder and file below folder, relative to root, a folder before what it holds.
void Walk(const std::string& root, const std::string& rel, std::vector<std::string>& folders,
          std::vector<std::string>& fileList) {
  for (const files::Entry& e : files::List(rel.empty() ? root : JoinPath(root, rel))) {
    std::string child = rel.empty() ? e.name : JoinPath(rel, e.name);
    if (e.isLink) continue;  // never made by an unpack; never followed
    if (e.isFolder) {
      folders.push_back(child);
      Walk(root, child, folders, fileList);
    } else {
      fileList.push_back(child);
    }
  }
}

}  // namespace

// A tree install has no manifest to rename: its commit point is the journal's commit line.
bool InstallStagedTree(const std::string& stagingFolder, const std::string& liveFolder, const std::string& keptFolder,
                       const std::string& journalFile, const PlacedCheck& check) {
  InstallTransaction journal(liveFolder, keptFolder, journalFile);
  if (!journal.Recover()) return false;
  if (!files::CreateFolders(liveFolder)) return false;
  std::vector<std::string> folders, fileList;
  Walk(stagingFolder, std::string(), folders, fileList);
  bool ok = true;
  for (size_t i = 0; ok && i < folders.size(); ++i) {
    // A line break in a name would forge a journal line.
    if (folders[i].find_first_of("\r\n") != std::string::npos) ok = false;
    if (!ok || files::IsFolder(JoinPath(liveFolder, folders[i]))) continue;
    ok = journal.MakeParents(JoinPath(folders[i], "x"));  // the folder itself and what leads to it
  }
  for (size_t i = 0; ok && i < fileList.size(); ++i) {
    ok = journal.Place(JoinPath(stagingFolder, fileList[i]), fileList[i]);
  }
  if (ok && check) ok = check(fileList);
  if (ok) ok = journal.MarkCommitted();  // the commit point
  if (!ok) {
    journal.Abort();  // when it cannot finish, the journal and the kept files wait for the next start
    return false;
  }
  journal.Finish();
  return true;
}

bool RecoverInterruptedTreeInstall(const std::string& liveFolder, const std::string& keptFolder,
                                   const std::string& journalFile) {
  return InstallTransaction(liveFolder, keptFolder, journalFile).Recover();
}

}  // namespace lumora
