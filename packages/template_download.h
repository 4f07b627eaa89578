#pragma once
// The download dialog's work, kept apart from its window: each chosen template is downloaded,
// installed all or nothing (packages/template_install.h) and its package file deleted. The
// observer hears what changes; it runs on the calling (worker) thread and never touches a window
// itself.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "packages/staging.h"
#include "packages/template_offers.h"

namespace lumora {

struct TemplateDownloadObserver {
  std::function<void(int k, int n, const std::string& name)> onEntry;  // k counts from 1
  // Download progress; false aborts the download. Not called while the server sends nothing.
  std::function<bool(const StageProgress&)> onProgress;
  std::function<void(const std::string& name)> onDownloadFailed;
  std::function<void(const std::string& name)> onInstalling;
  std::function<void(const std::string& name, bool installed)> onInstalled;
  // The cancel flag: read after each download and after each template.
  std::function<bool()> cancelled;
  // Asked with the package's files in place, before its commit, with the files it put in place
  // (relative to the template folder): do they hold the offered template?
  std::function<bool(const TemplateOffer&, const std::vector<std::string>& placedFiles)> listed;
};

struct TemplateDownloadSettings {
  std::string templateFolder;  // no trailing separator
  std::string packagePath;     // where each package is downloaded in turn; deleted after each
  // Held while a package is installed. Program end takes it after setting the cancel flag, so it
  // waits for a running commit and no install starts after it.
  std::mutex* installLock = nullptr;
};

struct TemplateDownloadResult {
  int failures = 0;   // downloads or installs that failed
  int installed = 0;  // packages installed
  bool cancelled = false;
};

// Works through list in order. A cancel ends the run after the current template: its download is
// aborted at the next progress notification, and a package downloaded but not yet installed is
// never installed.
TemplateDownloadResult DownloadTemplates(const std::vector<TemplateOffer>& list, const TemplateDownloadSettings& settings,
                                         const TemplateDownloadObserver& observer);

}  // namespace lumora
