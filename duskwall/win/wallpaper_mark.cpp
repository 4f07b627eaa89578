#include "duskwall/win/wallpaper_mark.h"

#include <algorithm>
#include <utility>

#include "base/file_replace.h"
#include "base/files.h"
#include "base/paths.h"
#include "base/profile.h"
#include "base/win/desktop_background.h"
#include "base/win/user_pictures.h"
#include "duskwall/background.h"
#include "duskwall/host_settings.h"
#include "duskwall/startup.h"

namespace lumora::host {

std::string UserBackground::SettingsFile() const { return JoinPath(folder_, kSettingsFile); }
std::string UserBackground::RecordFile() const { return JoinPath(folder_, wallpaper::kRecordFile); }
std::string UserBackground::Composed() const {
  return JoinPath(JoinPath(folder_, kWallpaperFolder), kBackgroundFile);
}

std::string UserBackground::Take(const std::string& programFolder) {
  folder_ = programFolder;
  const std::string settings = SettingsFile();
  profile::MakeUnicode(settings);
  const std::string mark = profile::ReadString(settings, kSection, kKeyWallpaper, kNoWallpaper, kWallpaperBufferChars);
  std::optional<wallpaper::Background> saved;
  std::string text;
  if (mark != kNoWallpaper && files::ReadAll(RecordFile(), text)) saved = wallpaper::ParseBackground(text);

  win::DesktopBackground desktop;
  const wallpaper::Background current = desktop.Read();
  wallpaper::Places places{folder_, "", Composed()};
  // The local application data folder is made only when a picture must be copied there.
  if (mark == kNoWallpaper && std::any_of(current.pictures.begin(), current.pictures.end(), [](const auto& m) {
        return wallpaper::ShellMayRewrite(m.picture);
      }))
    places.keepFolder = win::UserPictureFolder();
  wallpaper::StartPlan plan = wallpaper::PlanStart(mark, saved, current, places);
  wallpaper::TakeCopies(plan);
  if (plan.writeRecord) {
    files::WriteReplacing(RecordFile(), wallpaper::BackgroundText(plan.keep));
    profile::WriteString(settings, kSection, kKeyWallpaper, plan.mark);
  }
  keep_ = plan.keep;
  held_ = true;
  tell_ = plan.tellUnrestorable;
  return plan.mark;
}

bool UserBackground::TakeUnrestorableNotice() { return std::exchange(tell_, false); }

void UserBackground::SetComposed(const std::string& picture, POINT pt) {
  if (!held_) return;  // nothing of the user's is kept: the desktop is not the host's to change
  win::DesktopBackground desktop;
  desktop.Carry(wallpaper::PlanComposed(picture, desktop.MonitorAt(pt), desktop.PerMonitor(), keep_), true);
}

bool UserBackground::PutBack(bool sessionEnding) {
  if (!held_) return false;
  win::DesktopBackground desktop;
  const wallpaper::Background current = desktop.Read();
  wallpaper::Places places{folder_, "", Composed()};
  // A picture an older host copied into the program folder goes out of it first.
  if (std::any_of(keep_.pictures.begin(), keep_.pictures.end(),
                  [&](const auto& m) { return !m.picture.empty() && IsSameOrInside(m.picture, folder_); }))
    places.keepFolder = win::UserPictureFolder();
  const wallpaper::RestorePlan plan = wallpaper::PlanRestore(keep_, current, places);
  win::MakeCopies(plan.copies);
  const std::vector<bool> results = desktop.Carry(plan.steps, !sessionEnding);
  if (!wallpaper::ClearRecordAfter(plan, results, sessionEnding)) return false;
  profile::WriteString(SettingsFile(), kSection, kKeyWallpaper, kNoWallpaper);
  files::DeleteTree(RecordFile());
  held_ = false;
  return true;
}

}  // namespace lumora::host
