#pragma once
// The program updater's final step: the staged files go into the program folder all or nothing.
//
// Every file that is replaced is kept (moved aside into a folder of the program folder, so the
// move is a rename) and every step is written to a journal before it is taken. The new
// "version.xml" is written under another name first and renamed in last: that rename is the commit
// point. Any failure before it puts back exactly what was there and removes what was added; a run
// that finds an install cut short (the journal present, the new manifest not yet renamed in) does
// the same before anything else.
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "packages/manifest.h"

namespace lumora {

inline constexpr char kInstallKeptFolder[] = "_lumora_kept";       // in the program folder
inline constexpr char kInstallJournal[] = "_lumora_kept.log";      // in the program folder
inline constexpr char kPendingManifestSuffix[] = ".new";           // manifest file + this

// The path a staged file is installed under, relative to the program folder: the running updater
// cannot be replaced, so "Renova.exe" (any letter case) at the top becomes "Renovalt.exe", which
// the desktop host swaps in at its next start. The manifest still records "Renova.exe".
std::string InstalledPathOf(const std::string& relative);

enum class InstallResult {
  Installed,
  MoveFailed,          // a file could not be put in place, or two name one file; the folder is as it was
  ManifestNotWritten,  // the new manifest could not be written; nothing was moved
  // An install cut short earlier, or this one, could not be undone completely (a file held open,
  // a folder where a kept file belongs): the journal and the kept files stay, nothing else is
  // touched, and the next run tries again.
  RecoveryFailed,
};

// Moves the verified files (paths relative to stagingFolder, as staging reported them) into
// programFolder, then merges updates into local and renames the new manifest over manifestFile.
// An install cut short earlier is recovered first. Two files with one target (as Windows compares
// names, see TargetKey), or a file where another needs a folder, are refused before anything is
// touched. On any failure the program folder, manifestFile and local are left as they were.
InstallResult InstallStagedFiles(const std::string& stagingFolder, const std::vector<std::string>& files,
                                 const std::string& programFolder, const ManifestMap& updates, ManifestMap& local,
                                 const std::string& manifestFile);

// A relative path as Windows tells names apart: '/' and '\\' alike, runs of them and leading and
// trailing ones ignored, "." names dropped, the trailing dots and blanks of each name dropped and
// ASCII letters folded. Two paths with one key name one file. (Letters beyond ASCII are not
// folded; the install never moves a file onto a kept one, so a pair this misses still fails
// safely.)
std::string TargetKey(const std::string& relative);
// Adds the key of relative to keys; false (and nothing added) when it names a file that one of
// keys names too, or lies inside one of them, or one of them lies inside it.
bool AddTarget(std::set<std::string>& keys, const std::string& relative);

// Finishes what an install cut short left behind: puts back the kept files and removes the added
// ones when the commit did not happen, or only clears the kept copies when it did. True when
// nothing is left over afterwards.
bool RecoverInterruptedInstall(const std::string& programFolder, const std::string& manifestFile);

// The folders an install of updates writes into that must accept a new file: the program folder
// and every folder of it that already exists on the way to an entry's target.
std::vector<std::string> FoldersWrittenInto(const std::string& programFolder, const ManifestMap& updates);
// True when a new file can be created (and removed again) in folder.
bool CanCreateFileIn(const std::string& folder);

// One all-or-nothing install into a live folder, shared by the program updater and the template
// install. Every step is written to the journal before it is taken:
//   "F <path>"  a folder that did not exist is created
//   "K <path>"  the file there is kept (moved into the kept folder) and replaced
//   "A <path>"  a file is added where there was none
//   "C commit"  the commit point of an install that has no other one
// The kept folder and the journal lie outside the live folder, on its volume (a move is a rename).
// A kept file is the only copy of the original: it goes only when the install committed or an
// undo has put it back.
class InstallTransaction {
 public:
  InstallTransaction(std::string liveFolder, std::string keptFolder, std::string journalFile)
      : live_(std::move(liveFolder)), kept_(std::move(keptFolder)), file_(std::move(journalFile)) {}

  const std::string& journalFile() const { return file_; }
  const std::string& keptFolder() const { return kept_; }

  // Puts right what a transaction cut short left behind: undone when it had not committed (no
  // commit line, and committedElsewhere, when given, says no), only the kept copies cleared when it
  // had. An undo step that fails keeps the journal and the kept files for the next try. True when
  // nothing is left over.
  bool Recover(const std::function<bool()>& committedElsewhere = nullptr) const;
  // Starts afresh (after Recover): no journal, no kept files.
  bool Begin() const;
  // Creates the missing folders on the way to rel's folder, each journalled first.
  bool MakeParents(const std::string& rel) const;
  // Moves the staged file to rel, keeping the file there. Refuses a folder at rel, a second move to
  // one target and a name with a line break.
  bool Place(const std::string& staged, const std::string& rel) const;
  // The commit point for an install without one of its own.
  bool MarkCommitted() const;
  // After the commit: the kept copies and the journal go.
  bool Finish() const;
  // Before the commit: puts back exactly what the steps changed. When every step was undone the
  // journal and the kept files go and the result is true; when one could not be (a file held open,
  // a folder where a kept file belongs), everything stays for Recover and the result is false.
  bool Abort() const;

 private:
  bool Note(char step, const std::string& rel) const;
  bool Undo() const;
  bool Committed() const;
  std::string live_, kept_, file_;
};

// The same all-or-nothing move for a whole tree: every folder and file under stagingFolder goes
// into liveFolder (files there are replaced, other files stay), each step journalled in
// journalFile and each replaced file kept in keptFolder (both outside liveFolder, on its volume).
// check runs once everything is in place and before the commit, with the files put in place
// (relative to liveFolder); false from it, or any failed step, puts back exactly what was there.
// An install cut short is recovered first. An undo that cannot finish keeps the journal and the
// kept files, and RecoverInterruptedTreeInstall finishes it later.
using PlacedCheck = std::function<bool(const std::vector<std::string>& placedFiles)>;
bool InstallStagedTree(const std::string& stagingFolder, const std::string& liveFolder, const std::string& keptFolder,
                       const std::string& journalFile, const PlacedCheck& check = nullptr);
// Undoes a tree install cut short before its commit, or clears the kept copies of one cut short
// after it. True when nothing is left over afterwards.
bool RecoverInterruptedTreeInstall(const std::string& liveFolder, const std::string& keptFolder,
                                   const std::string& journalFile);

}  // namespace lumora
