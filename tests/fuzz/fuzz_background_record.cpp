// The record of the user's background ("UserBackground.ini", a file anyone can edit) over
// arbitrary text: what the reader accepts writes back to a text that reads as the same
// background, and every plan made from it (the exit's, the uninstall's) stays within what it read
// (the sanitizers watch the rest).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/wallpaper_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumora::wallpaper;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::optional<Background> read = ParseBackground(text);
  if (!read) return 0;
  std::optional<Background> again = ParseBackground(BackgroundText(*read));
  if (!again || !(BackgroundText(*again) == BackgroundText(*read))) std::abort();
  const Places places{"C:\\Lumora", "C:\\Users\\a\\AppData\\Local\\Lumora", "C:\\Lumora\\Wallpaper\\background.bmp"};
  Background now = *read;
  for (MonitorPicture& m : now.pictures) m.picture = places.composed;
  RestorePlan exit = PlanRestore(*read, now, places);
  size_t pictures = 0;
  for (const Step& s : exit.steps) pictures += s.kind == Step::Kind::SetPicture;
  if (pictures > 2 * read->pictures.size() + 1) std::abort();
  RestorePlan uninstall = PlanUninstall(read->PrimaryPicture(), read, now, places);
  for (const Step& s : uninstall.steps)
    if (s.kind == Step::Kind::SetPicture && s.picture == places.composed) std::abort();
  return 0;
}
