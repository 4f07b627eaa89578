// The screensaver's switches as the system and the display settings pass them.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "nightveil/saver_command.h"

namespace lumora::nightveil {
namespace {

TEST(SaverCommandLine, Switches) {
  struct Case {
    const char* line;
    SaverMode mode;
    std::uintptr_t handle = 0;
    bool foreground = false;
  } cases[] = {
      {"Nightveil.scr", SaverMode::Configure},
      {"Nightveil.scr   ", SaverMode::Configure},
      {"Nightveil.scr /c", SaverMode::Configure, 0, true},
      {"Nightveil.scr /c::  ", SaverMode::Configure, 0, true},
      {"Nightveil.scr /c:42", SaverMode::Configure, 42},
      {"Nightveil.scr /c 42", SaverMode::Configure, 42},
      {"Nightveil.scr /C:x", SaverMode::Configure, 0},  // text after the letter: a number, 0 if none
      {"Nightveil.scr -S", SaverMode::Run},
      {"Nightveil.scr /s", SaverMode::Run},
      {"Nightveil.scr s", SaverMode::Run},
      {"Nightveil.scr /sxyz /p 5", SaverMode::Run},
      {"Nightveil.scr /P:42", SaverMode::Preview, 42},
      {"Nightveil.scr /p 42", SaverMode::Preview, 42},
      {"Nightveil.scr /l 42", SaverMode::Preview, 42},
      {"Nightveil.scr /p 42abc", SaverMode::Preview, 42},
      {"Nightveil.scr /p", SaverMode::Preview, 0},
      {"Nightveil.scr /p -42", SaverMode::Preview, 0},
      {"Nightveil.scr /a 7", SaverMode::ChangePassword, 7},
      {"Nightveil.scr /x", SaverMode::None},
      {"Nightveil.scr /", SaverMode::None},
      {"Nightveil.scr //s", SaverMode::None},
      {"\"C:\\Program Files\\照片 屏保\\Nightveil.scr\" /s", SaverMode::Run},
      {"\"C:\\Program Files\\Nightveil.scr\"/p 9", SaverMode::Preview, 9},  // no blank after the quote
      {"\"C:\\unterminated /s", SaverMode::Configure},
      {"", SaverMode::Configure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    SaverCommand cmd = ParseSaverCommandLine(c.line);
    EXPECT_EQ(cmd.mode, c.mode);
    EXPECT_EQ(cmd.handle, c.handle);
    EXPECT_EQ(cmd.foregroundOwner, c.foreground);
  }
}

// A handle from a 64-bit host can be wider than a long; a number beyond any handle names no window.
TEST(SaverCommandLine, HandleWidth) {
  const std::uintptr_t max = std::numeric_limits<std::uintptr_t>::max();
  const std::string maxText = std::to_string(max);
  EXPECT_EQ(ParseSaverCommandLine("N.scr /p " + maxText).handle, max);
  EXPECT_EQ(ParseSaverCommandLine("N.scr /p " + maxText + "0").handle, 0u);
  EXPECT_EQ(ParseSaverCommandLine("N.scr /p 99999999999999999999999999").handle, 0u);
  EXPECT_EQ(ParseSaverCommandLine("N.scr /p 4294967296").handle,
            sizeof(std::uintptr_t) > 4 ? std::uintptr_t(4294967296ull) : 0u);
}

}  // namespace
}  // namespace lumora::nightveil
