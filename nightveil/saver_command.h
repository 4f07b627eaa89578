#pragma once
// The screensaver's command line: the switches the system starts it with.
//   (nothing)      configure, no owner         /c            configure, owned by the foreground window
//   /c:N, /c N     configure, owned by window N /s            run full-screen
//   /p N, /l N     preview inside window N      /a N          change password
// A '-' may stand for the '/', the letter may stand alone and is read without regard to case;
// anything after /s is ignored, anything else is no mode at all.
#include <cstdint>
#include <string_view>

namespace lumora::nightveil {

enum class SaverMode { None = 0, Configure = 1, ChangePassword = 2, Preview = 3, Run = 4 };

struct SaverCommand {
  SaverMode mode = SaverMode::None;
  // A window handle as a number. A number too large for a handle is no handle (0): it cannot
  // name a window, and wrapping it around could name someone else's.
  std::uintptr_t handle = 0;
  // "/c" with nothing after it: the owner is the window in the foreground when the box opens.
  bool foregroundOwner = false;

  bool operator==(const SaverCommand& o) const {
    return mode == o.mode && handle == o.handle && foregroundOwner == o.foregroundOwner;
  }
};

// The whole command line as the system hands it over, program path first (quoted or not).
SaverCommand ParseSaverCommandLine(std::string_view line);

}  // namespace lumora::nightveil
