#pragma once
// Staging an update: every file the reduced update map names is downloaded (and checked, and
// unpacked) into a staging folder; only a complete staging is moved into place. The program
// updater stages under the temporary folder and moves into the program folder; the menu updater
// stages into "Ravelin", which the desktop host moves into "Menu" at its next start.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "packages/manifest.h"
#include "packages/md5.h"

namespace lumora {

enum class StageFailure {
  None,
  ReadError,  // the entry cannot be staged at its path (a folder without a package, an unsafe path,
              // a file an earlier entry staged already)
  Download,   // the download failed (not cancelled)
  Md5,        // the digest differs or cannot be computed
  Verify,     // the package cannot be unpacked, or a module fails the code-signature check
  Cancelled,  // the cancel flag was set
};

struct StageProgress {
  const std::string* name = nullptr;  // the entry's display name
  uint32_t progress = 0, maximum = 0;  // the current download
  uint32_t doneBytes = 0, totalBytes = 0;  // announced sizes finished so far / of all entries
  int doneEntries = 0, totalEntries = 0;
};

struct StageObserver {
  std::function<void(int k, int n, const std::string& name)> onEntry;  // k counts from 1
  std::function<void(const std::string& name)> onVerifying;
  std::function<void(const std::string& name)> onStaged;
  // Download progress; answering false aborts the download. Without it a download cannot be
  // cancelled.
  std::function<bool(const StageProgress&)> onProgress;
  // The cancel flag, read after a failed download and after each entry.
  std::function<bool()> cancelled;
  // The digest could not be computed: the front end shows the MD5 box before the failure text.
  std::function<void(Md5Failure)> onMd5Failure;
};

struct StageSettings {
  std::string stagingFolder;  // emptied first; staging fails (ReadError) when that cannot be done
  std::string packagePath;    // where ZIP packages are downloaded
  std::string publisher;      // the signer every executable module must carry
};

struct StageResult {
  StageFailure failure = StageFailure::None;
  std::string name;  // the display name of the entry that failed
  int staged = 0;    // entries staged completely
  // Every file the staged entries placed and that passed the checks, as full paths under the
  // staging folder, in staging order: the install moves exactly these.
  std::vector<std::string> files;
};

// The display name of an entry: its description, or its path when that is empty.
std::string DisplayNameOf(const std::string& path, const UpdateItem& item);

// Stages the entries of updates in key order, stopping at the first failure.
StageResult StageUpdates(const ManifestMap& updates, const StageSettings& settings, const StageObserver& observer);

// The menu updater's staging: into programFolder + "Ravelin", packages via tempFolder +
// "_lumoraMenu.zip", no progress and no cancel. True when every entry was staged.
inline constexpr char kMenuPackageName[] = "_lumoraMenu.zip";
bool StageMenuFiles(const std::string& programFolder, const std::string& tempFolder, const ManifestMap& updates,
                    const std::string& publisher, const std::function<void(Md5Failure)>& onMd5Failure = nullptr);

}  // namespace lumora

namespace lumora {

// Removes url from the internet cache, downloads it to file without a progress callback and
// reads it as a remote manifest into updates. False when the download or the reading fails.
bool DownloadRemoteManifest(const std::string& url, const std::string& file, ManifestMap& updates);

// The menu updater's whole run: compares "Menu\version.xml" with the manifest at manifestUrl,
// stages what is newer into "Ravelin" and writes the merged "Ravelin\version.xml" only when
// every entry was staged; the temporary files are deleted in every case.
inline constexpr char kMenuManifestDownload[] = "_lumoraMenu_version.xml";
enum class MenuUpdateResult { NoManifest, NothingNewer, StagingFailed, Staged };
MenuUpdateResult RunMenuUpdate(const std::string& programFolder, const std::string& tempFolder,
                               const std::string& manifestUrl, const std::string& publisher,
                               const std::function<void(Md5Failure)>& onMd5Failure = nullptr);

}  // namespace lumora
