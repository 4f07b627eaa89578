// The "Info" value of a clip file over arbitrary text: what the decoder accepts encodes back to the
// same digits, describes a clip, and lays out without overflow (the sanitizers watch): the region
// shown is never empty nor larger than the clip, even where huge stored values are cut to range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/text.h"
#include "tessel/clip_geometry.h"
#include "tessel/clip_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumora::tessel;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::optional<ClipRecord> record = DecodeInfo(text);
  if (!record) return 0;
  if (EncodeInfo(*record) != lumora::AsciiUpper(text) || !DescribesClip(*record)) std::abort();
  ClipLayout clip = LayoutClip(*record);
  if (clip.windowWidth < 9 || clip.windowWidth > kFullWindowWidth || clip.region.left < 0 ||
      clip.region.Width() < 1 || clip.region.Width() > record->clipWidth)
    std::abort();
  StartLayout start = LayoutAtStart(record, 1280, 1024, {{0, 0, 1280, 1024}});
  if (start.restored != record->present || start.window.Width() > kFullWindowWidth) std::abort();
  return 0;
}
