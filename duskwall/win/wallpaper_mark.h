#pragma once
// The user's desktop background while the host shows the template's: taken at the first start,
// the composed picture set where the photo desktop is, put back at the exit and at the end of the
// session. The decisions are the wallpaper plans (base/wallpaper_protocol.h); this carries them
// out and keeps the record ("Wallpaper" in "Glowpane.ini" and the background file beside it).
#include <windows.h>

#include <string>

#include "base/wallpaper_protocol.h"

namespace lumora::host {

class UserBackground {
 public:
  // For the install in programFolder: puts the settings file into its Unicode form (any path
  // survives), then reads the record or, when none is held, takes the desktop's background as
  // it (copies of the pictures the shell would overwrite under the user's local application
  // data) and writes it: the background file first, then the mark. Returns the mark.
  std::string Take(const std::string& programFolder);
  // True once after the Take that found something no interface can put back.
  bool TakeUnrestorableNotice();

  // Sets the composed picture on the monitor that holds pt (screen pixels), centred.
  void SetComposed(const std::string& picture, POINT pt);

  // Puts the kept background back. At the exit the record is then cleared, but only once the
  // system took the pictures (or when there was nothing of the user's: the mark was the
  // template's own background); at the end of the session it is kept, as after a crash, so that
  // the next start restores it even if this one is cut short, and no one is sent the change.
  // True when the record was cleared.
  bool PutBack(bool sessionEnding);

 private:
  std::string SettingsFile() const;
  std::string RecordFile() const;
  std::string Composed() const;

  std::string folder_;
  wallpaper::Background keep_;
  bool held_ = false;
  bool tell_ = false;
};

}  // namespace lumora::host
