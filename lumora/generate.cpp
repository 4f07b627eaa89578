#include "lumora/generate.h"

#include "base/clock.h"
#include "base/files.h"
#include "base/paths.h"
#include "base/template_scale.h"
#include "base/text.h"
#include "lumora/messages.h"
#include "lumora/photo_batch.h"
#include "lumora/photo_size.h"
#include "lumora/photos.h"

namespace lumora {

UserMessage MessageFor(GenerateStatus status) {
  switch (status) {
    case GenerateStatus::Ok: break;
    case GenerateStatus::PhotoFolderInTarget: return {messages::kPhotoFolderIsTarget, messages::kCaptionHint};
    case GenerateStatus::TemplateCopyFailed:
    case GenerateStatus::ShareCopyFailed:
    case GenerateStatus::SwapFailed: return {messages::kFolderCreateFailed, messages::kCaptionError};
    case GenerateStatus::NoPhotosFound:
    case GenerateStatus::NoPhotoReadable: return {messages::kNoPhotos, messages::kCaptionHint};
    case GenerateStatus::PhotoWriteFailed:
    case GenerateStatus::PageCopyFailed: return {messages::kFileCopyFailed, messages::kCaptionError};
  }
  return {nullptr, nullptr};
}

std::string DesktopDoneText(int unreadable) {
  std::string text = messages::kDesktopDone;
  if (unreadable > 0) text += "\n" + Format(messages::kPhotosSkipped, unreadable);
  return text;
}

static bool CopyShared(const std::string& sharedFolder, const std::string& target) {
  std::vector<std::string> sources;
  for (const files::Entry& e : files::List(sharedFolder)) sources.push_back(JoinPath(sharedFolder, e.name));
  return sources.empty() || files::CopyInto(sources, target);
}

// Puts the finished folder in the target's place. The previous one is renamed aside first and
// deleted only once the new one stands; when the target cannot be renamed (a program has it as its
// current folder), its content is replaced instead.
static bool SwapIn(const std::string& building, const std::string& target) {
  const std::string old = target + kPreviousSuffix;
  if (!files::Exists(target) || (files::DeleteTree(old) && files::MoveTree(target, old))) {
    if (files::MoveTree(building, target)) {
      files::DeleteTree(old);  // a leftover goes with the next run
      return true;
    }
    if (files::Exists(old) && !files::Exists(target)) files::MoveTree(old, target);  // the previous one back
    return false;
  }
  for (const files::Entry& e : files::List(target))
    if (!files::DeleteTree(JoinPath(target, e.name))) return false;
  return files::MoveContents(building, target) && files::DeleteTree(building);
}

// The folder is built beside the target and swapped in only when complete, so a run that fails
// (no photos left, a full disk) leaves the user's current desktop as it was.
static GenerateStatus Build(const std::string& photoFolder, const std::string& sharedFolder,
                            const std::string& targetFolder, const std::string& building, const TemplateInfo& tpl,
                            std::string& pagePath, int fullScreenWidth, const GenerateProgress& progress,
                            std::vector<PhotoEntry>* photosOut, unsigned workers, int* unreadable,
                            const Monitor* frameMonitor) {
  // Emptied first, and checked: a leftover page or photo must not merge into the new folder.
  if (!files::DeleteTree(building)) return GenerateStatus::TemplateCopyFailed;
  if (!files::CopyTree(tpl.folder, building)) return GenerateStatus::TemplateCopyFailed;
  if (!CopyShared(sharedFolder, building)) return GenerateStatus::ShareCopyFailed;

  const std::vector<std::string> sources = CollectPhotos(photoFolder);
  if (sources.empty()) return GenerateStatus::NoPhotosFound;

  if (progress.start) progress.start(static_cast<int>(sources.size()));
  // The template as copied (the shared files may replace its pictures) decides the frame.
  const int maxSide = frameMonitor ? PhotoSideForMonitor(building, *frameMonitor) : kMaxPhotoSide;
  const PhotoBatchResult batch = ConvertPhotos(sources, building, workers, progress.step, maxSide);
  if (photosOut) *photosOut = batch.photos;
  if (unreadable) *unreadable = batch.unreadable;
  if (batch.writeFailures > 0) return GenerateStatus::PhotoWriteFailed;
  if (batch.photos.empty()) return GenerateStatus::NoPhotoReadable;

  if (!files::WriteAll(JoinPath(building, kPhotoListFile), FormatPhotoList(batch.photos)))
    return GenerateStatus::PhotoWriteFailed;

  pagePath = JoinPath(targetFolder, Format("%08X.html", TickCount()));
  // The page of the host's size class on the photo desktop's monitor (its logical width), else of
  // the full-screen width.
  const bool wide = frameMonitor ? !IsSmallClass(frameMonitor->rect.width(), frameMonitor->dpi)
                                 : fullScreenWidth > kWideScreenWidth;
  const std::string& variant = wide ? tpl.page2 : tpl.page1;
  if (!files::CopyTree(JoinPath(building, variant), JoinPath(building, FileNameOf(pagePath))))
    return GenerateStatus::PageCopyFailed;
  return GenerateStatus::Ok;
}

GenerateStatus Generate(const std::string& photoFolder, const std::string& sharedFolder,
                        const std::string& targetFolder, const TemplateInfo& tpl, std::string& pagePath,
                        int fullScreenWidth, const GenerateProgress& progress, std::vector<PhotoEntry>* photosOut,
                        unsigned workers, int* unreadable, const Monitor* frameMonitor) {
  // The target is deleted before the photos are read: a photo folder in it would be lost.
  if (!photoFolder.empty() && files::IsSameOrInsideOnDisk(photoFolder, targetFolder)) return GenerateStatus::PhotoFolderInTarget;

  if (unreadable) *unreadable = 0;
  const std::string building = TrimTrailingSeparators(targetFolder) + kBuildingSuffix;
  GenerateStatus status = Build(photoFolder, sharedFolder, targetFolder, building, tpl, pagePath, fullScreenWidth,
                                progress, photosOut, workers, unreadable, frameMonitor);
  if (status == GenerateStatus::Ok && !SwapIn(building, TrimTrailingSeparators(targetFolder)))
    status = GenerateStatus::SwapFailed;
  if (status != GenerateStatus::Ok) {
    files::DeleteTree(building);
    return status;
  }
  if (progress.finish) progress.finish();
  return GenerateStatus::Ok;
}

}  // namespace lumora
