#include "packages/template_download.h"

#include "base/files.h"
#include "packages/download.h"
#include "packages/template_install.h"

namespace lumora {

TemplateDownloadResult DownloadTemplates(const std::vector<TemplateOffer>& list, const TemplateDownloadSettings& settings,
                                         const TemplateDownloadObserver& observer) {
  TemplateDownloadResult result;
  auto cancelled = [&] { return observer.cancelled && observer.cancelled(); };
  const uint32_t total = TotalAnnouncedBytes(list);
  uint32_t done = 0;
  const int n = static_cast<int>(list.size());
  for (int k = 1; k <= n; ++k) {
    const TemplateOffer& offer = list[static_cast<size_t>(k - 1)];
    if (observer.onEntry) observer.onEntry(k, n, offer.name);
    net::ProgressFn progress;
    if (observer.onProgress) {
      progress = [&](uint32_t now, uint32_t maximum) {
        StageProgress p;
        p.name = &offer.name;
        p.progress = now;
        p.maximum = maximum;
        p.doneBytes = done;
        p.totalBytes = total;
        p.doneEntries = k - 1;
        p.totalEntries = n;
        return observer.onProgress(p);
      };
    }
    net::RemoveFromUrlCache(offer.url);  // a cached copy would be an old package
    bool downloaded = net::DownloadToFile(offer.url, settings.packagePath, progress);
    if (!downloaded) {
      if (observer.onDownloadFailed) observer.onDownloadFailed(offer.name);
      ++result.failures;
    } else {
      std::unique_lock<std::mutex> lock;
      if (settings.installLock) lock = std::unique_lock<std::mutex>(*settings.installLock);
      if (!cancelled()) {
        if (observer.onInstalling) observer.onInstalling(offer.name);
        bool ok = InstallTemplatePackage(settings.packagePath, settings.templateFolder,
                                         [&](const std::vector<std::string>& placed) {
                                           return !observer.listed || observer.listed(offer, placed);
                                         });
        ok ? ++result.installed : ++result.failures;
        if (observer.onInstalled) observer.onInstalled(offer.name, ok);
      }
    }
    files::DeleteTree(settings.packagePath);
    if (cancelled()) {
      result.cancelled = true;
      return result;
    }
    done += static_cast<uint32_t>(offer.size);
  }
  return result;
}

}  // namespace lumora
