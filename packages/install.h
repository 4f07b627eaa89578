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

// The same all-or-nothing move for a whole tree: every folder and file under stagingFolder goes
// into liveFolder (files there are replaced, other files stay), each step journalled in
// journalFile and each replaced file kept in keptFolder (both outside liveFolder, on its volume).
// check runs once everything is in place and before the commit; false from it, or any failed
// step, puts back exactly what was there. An install cut short is recovered first.
bool InstallStagedTree(const std::string& stagingFolder, const std::string& liveFolder, const std::string& keptFolder,
                       const std::string& journalFile, const std::function<bool()>& check = nullptr);
// Undoes a tree install cut short before its commit, or clears the kept copies of one cut short
// after it. True when nothing is left over afterwards.
bool RecoverInterruptedTreeInstall(const std::string& liveFolder, const std::string& keptFolder,
                                   const std::string& journalFile);

}  // namespace lumora
