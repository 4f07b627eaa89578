#pragma once
// The desktop background on the system: read whole and changed step by step as the wallpaper
// plans say, through the desktop wallpaper interface where the system has it (Windows 8 and
// later), else through the profile (one picture for every monitor, "WallpaperStyle" and
// "TileWallpaper"). COM must be initialised on the calling thread.
#include <windows.h>

#include <string>
#include <vector>

#include "base/wallpaper_protocol.h"
#include "base/win/desktop_wallpaper_api.h"
#include "base/win/handles.h"

namespace lumora::win {

class DesktopBackground {
 public:
  DesktopBackground();
  DesktopBackground(const DesktopBackground&) = delete;
  DesktopBackground& operator=(const DesktopBackground&) = delete;

  bool PerMonitor() const { return static_cast<bool>(wallpaper_); }
  wallpaper::Background Read() const;
  // The id of the monitor that holds the point (screen pixels); empty without the interface or
  // when no monitor does.
  std::string MonitorAt(POINT pt) const;
  // Carries the steps out in order. broadcast: the other programs are told of a change made
  // through the profile (not while the session ends). Returns the result of each SetPicture.
  std::vector<bool> Carry(const std::vector<wallpaper::Step>& steps, bool broadcast);

 private:
  bool SetPicture(const wallpaper::Step& step, bool broadcast);
  bool StartSlideshow(const wallpaper::Slideshow& slideshow);

  ComPtr<DesktopWallpaperApi> wallpaper_;
};

// Makes the copies a plan names (a picture that must outlive the program folder). Best effort:
// a picture that could not be copied is then simply not found when it is set.
void MakeCopies(const std::vector<wallpaper::Copy>& copies);

}  // namespace lumora::win
