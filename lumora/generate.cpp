#include "lumora/generate.h"

#include "base/clock.h"
#include "base/files.h"
#include "base/paths.h"
#include "base/text.h"
#include "lumora/messages.h"
#include "lumora/photo_batch.h"
#include "lumora/photos.h"

namespace lumora {

UserMessage MessageFor(GenerateStatus status) {
  switch (status) {
    case GenerateStatus::Ok: break;
    case GenerateStatus::PhotoFolderInTarget: return {messages::kPhotoFolderIsTarget, messages::kCaptionHint};
    case GenerateStatus::TemplateCopyFailed:
    case GenerateStatus::ShareCopyFailed: return {messages::kFolderCreateFailed, messages::kCaptionError};
    case GenerateStatus::NoPhotosFound:
    case GenerateStatus::NoPhotoReadable: return {messages::kNoPhotos, messages::kCaptionHint};
    case GenerateStatus::PageCopyFailed: return {messages::kFileCopyFailed, messages::kCaptionError};
  }
  return {nullptr, nullptr};
}

static bool CopyShared(const std::string& sharedFolder, const std::string& target) {
  std::vector<std::string> sources;
  for (const files::Entry& e : files::List(sharedFolder)) sources.push_back(JoinPath(sharedFolder, e.name));
  return sources.empty() || files::CopyInto(sources, target);
}

GenerateStatus Generate(const std::string& photoFolder, const std::string& sharedFolder,
                        const std::string& targetFolder, const TemplateInfo& tpl, std::string& pagePath,
                        int fullScreenWidth, const GenerateProgress& progress, std::vector<PhotoEntry>* photosOut,
                        unsigned workers) {
  // The target is deleted before the photos are read: a photo folder in it would be lost.
  if (!photoFolder.empty() && files::IsSameOrInsideOnDisk(photoFolder, targetFolder)) return GenerateStatus::PhotoFolderInTarget;

  files::DeleteTree(targetFolder);  // a missing folder is fine
  if (!files::CopyTree(tpl.folder, targetFolder)) return GenerateStatus::TemplateCopyFailed;
  if (!CopyShared(sharedFolder, targetFolder)) return GenerateStatus::ShareCopyFailed;

  const std::vector<std::string> sources = CollectPhotos(photoFolder);
  if (sources.empty()) return GenerateStatus::NoPhotosFound;

  if (progress.start) progress.start(static_cast<int>(sources.size()));
  const std::vector<PhotoEntry> photos = ConvertPhotos(sources, targetFolder, workers, progress.step);
  if (photosOut) *photosOut = photos;
  if (photos.empty()) return GenerateStatus::NoPhotoReadable;

  files::WriteAll(JoinPath(targetFolder, kPhotoListFile), FormatPhotoList(photos));  // failure: no list

  pagePath = JoinPath(targetFolder, Format("%08X.html", TickCount()));
  const std::string& variant = fullScreenWidth > kWideScreenWidth ? tpl.page2 : tpl.page1;
  if (!files::CopyTree(JoinPath(targetFolder, variant), pagePath)) return GenerateStatus::PageCopyFailed;

  if (progress.finish) progress.finish();
  return GenerateStatus::Ok;
}

}  // namespace lumora
