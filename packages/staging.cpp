#include "packages/staging.h"

#include <cstdio>
#include <set>
#include <vector>

#include "packages/download.h"
#include "base/files.h"
#include "base/paths.h"
#include "base/protocol.h"
#include "packages/install.h"
#include "packages/trust.h"
#include "packages/unpack.h"

namespace lumora {
namespace {

bool EndsWithSeparator(const std::string& path) { return !path.empty() && path.back() == '\\'; }

// The manifest path under the staging folder, joined with one separator in between as stored
// paths are (a leading separator of the path doubles it, which the platform reads as one).
std::string Under(const std::string& staging, const std::string& path) { return staging + "\\" + path; }

// True when the file at path holds at least bytes bytes.
bool HoldsAtLeast(const std::string& path, long long bytes) {
  FILE* f = files::Open(path, "rb");
  if (!f) return false;
  char buf[64 * 1024];
  long long n = 0;
  size_t got;
  while (n < bytes && (got = fread(buf, 1, sizeof buf, f)) > 0) n += static_cast<long long>(got);
  fclose(f);
  return n >= bytes;
}

class Stager {
 public:
  Stager(const ManifestMap& updates, const StageSettings& s, const StageObserver& o)
      : updates_(updates), settings_(s), observer_(o) {
    for (const auto& entry : updates) total_ += static_cast<uint32_t>(entry.second.size);
  }

  StageResult Run() {
    StageResult result;
    // Left-over files of an earlier run must not ride along with this one.
    if (!files::DeleteTree(settings_.stagingFolder) || !files::CreateFolders(settings_.stagingFolder)) {
      result.failure = StageFailure::ReadError;
      return result;
    }
    int k = 0, n = static_cast<int>(updates_.size());
    for (const auto& [path, item] : updates_) {
      ++k;
      name_ = DisplayNameOf(path, item);
      if (observer_.onEntry) observer_.onEntry(k, n, name_);
      StageFailure failure = StageOne(path, item, &result.files);
      if (failure == StageFailure::None && Cancelled()) failure = StageFailure::Cancelled;
      if (failure != StageFailure::None) {
        result.failure = failure;
        result.name = name_;
        return result;
      }
      ++result.staged;
      done_ += static_cast<uint32_t>(item.size);
      ++doneEntries_;
    }
    return result;
  }

 private:
  bool Cancelled() const { return observer_.cancelled && observer_.cancelled(); }

  StageFailure StageOne(const std::string& path, const UpdateItem& item, std::vector<std::string>* verified) {
    if (!IsSafeManifestPath(path)) return StageFailure::ReadError;
    std::string target;
    if (item.zip) {
      target = settings_.packagePath;
    } else {
      if (EndsWithSeparator(path)) return StageFailure::ReadError;  // a folder cannot be downloaded as a file
      target = Under(settings_.stagingFolder, path);
      files::CreateFolders(ParentOf(target));
    }

    net::RemoveFromUrlCache(item.url);
    net::ProgressFn progress;
    if (observer_.onProgress) {
      progress = [this](uint32_t now, uint32_t maximum) {
        StageProgress p;
        p.name = &name_;
        p.progress = now;
        p.maximum = maximum;
        p.doneBytes = done_;
        p.totalBytes = total_;
        p.doneEntries = doneEntries_;
        p.totalEntries = static_cast<int>(updates_.size());
        return observer_.onProgress(p);
      };
    }
    if (!net::DownloadToFile(item.url, target, progress)) {
      return Cancelled() ? StageFailure::Cancelled : StageFailure::Download;
    }
    // A transfer cut short can still be reported as complete (a server that announced no length,
    // or a download service that does not hold it to the one announced); the manifest's size is
    // the least that must have arrived.
    if (item.size > 0 && !HoldsAtLeast(target, item.size)) {
      files::DeleteTree(target);
      return StageFailure::Download;
    }
    if (observer_.onVerifying) observer_.onVerifying(name_);

    if (!item.md5.empty()) {
      Md5Result digest = FileMd5(target);
      if (digest.failure != Md5Failure::None && observer_.onMd5Failure) observer_.onMd5Failure(digest.failure);
      if (!Md5Matches(item.md5, digest)) return StageFailure::Md5;
    }

    std::vector<std::string> placed;
    if (item.zip) {
      if (!Unpack(path, &placed)) return StageFailure::Verify;
    } else {
      placed.push_back(target);
    }
    std::vector<std::string> refused = trust::RefusedModules(placed, settings_.publisher);
    if (!refused.empty()) {
      for (const std::string& module : refused) files::DeleteTree(module);  // never left where code runs from
      return StageFailure::Verify;
    }
    // Two entries (or one package) that name one file as Windows compares names stage it twice
    // over, and the install could not tell which copy is meant.
    for (const std::string& file : placed) {
      std::string rel = file.compare(0, settings_.stagingFolder.size(), settings_.stagingFolder) == 0
                            ? file.substr(settings_.stagingFolder.size())
                            : file;
      if (!AddTarget(targets_, rel)) return StageFailure::ReadError;
    }
    verified->insert(verified->end(), placed.begin(), placed.end());
    if (observer_.onStaged) observer_.onStaged(name_);
    return StageFailure::None;
  }

  // A path ending in a separator receives the whole package; a file path receives the package's
  // only entry.
  bool Unpack(const std::string& path, std::vector<std::string>* placed) {
    std::string dest = Under(settings_.stagingFolder, path);
    if (EndsWithSeparator(path)) {
      files::CreateFolders(dest);
      return files::IsFolder(dest) && UnpackIntoFolder(settings_.packagePath, dest, placed);
    }
    std::string folder = ParentOf(dest);
    files::CreateFolders(folder);
    return files::IsFolder(folder) && UnpackSingleFile(settings_.packagePath, dest, placed);
  }

  const ManifestMap& updates_;
  const StageSettings& settings_;
  const StageObserver& observer_;
  std::string name_;
  std::set<std::string> targets_;  // keys of the files staged so far (TargetKey)
  uint32_t total_ = 0, done_ = 0;
  int doneEntries_ = 0;
};

}  // namespace

std::string DisplayNameOf(const std::string& path, const UpdateItem& item) {
  return item.desc.empty() ? path : item.desc;
}

StageResult StageUpdates(const ManifestMap& updates, const StageSettings& settings, const StageObserver& observer) {
  return Stager(updates, settings, observer).Run();
}

bool StageMenuFiles(const std::string& programFolder, const std::string& tempFolder, const ManifestMap& updates,
                    const std::string& publisher, const std::function<void(Md5Failure)>& onMd5Failure) {
  StageSettings settings;
  settings.stagingFolder = JoinPath(programFolder, protocol::kStagedMenuFolder);
  settings.packagePath = JoinPath(tempFolder, kMenuPackageName);
  settings.publisher = publisher;
  StageObserver observer;
  observer.onMd5Failure = onMd5Failure;
  return StageUpdates(updates, settings, observer).failure == StageFailure::None;
}

}  // namespace lumora

namespace lumora {

bool DownloadRemoteManifest(const std::string& url, const std::string& file, ManifestMap& updates) {
  net::RemoveFromUrlCache(url);
  return net::DownloadToFile(url, file) && ReadRemoteManifest(file, updates);
}

MenuUpdateResult RunMenuUpdate(const std::string& programFolder, const std::string& tempFolder,
                               const std::string& manifestUrl, const std::string& publisher,
                               const std::function<void(Md5Failure)>& onMd5Failure) {
  std::string menu = JoinPath(programFolder, protocol::kMenuFolder);
  std::string staged = JoinPath(programFolder, protocol::kStagedMenuFolder);
  std::string manifestDownload = JoinPath(tempFolder, kMenuManifestDownload);
  ManifestMap local, updates;
  ReadLocalManifest(JoinPath(menu, kManifestName), local);
  MenuUpdateResult result = MenuUpdateResult::NoManifest;
  if (DownloadRemoteManifest(manifestUrl, manifestDownload, updates)) {
    SelectUpdates(updates, local);
    if (updates.empty()) {
      result = MenuUpdateResult::NothingNewer;
    } else if (!StageMenuFiles(programFolder, tempFolder, updates, publisher, onMd5Failure)) {
      result = MenuUpdateResult::StagingFailed;
    } else {
      MergeIntoLocal(updates, local);
      // Written under another name and renamed: the host's marker is whole or absent.
      std::string marker = JoinPath(staged, kManifestName);
      std::string pending = marker + ".new";
      bool written = WriteLocalManifest(pending, local) && files::MoveTree(pending, marker);
      if (!written) files::DeleteTree(pending);
      result = written ? MenuUpdateResult::Staged : MenuUpdateResult::StagingFailed;
    }
  }
  files::DeleteTree(manifestDownload);
  files::DeleteTree(JoinPath(tempFolder, kMenuPackageName));
  return result;
}

}  // namespace lumora
