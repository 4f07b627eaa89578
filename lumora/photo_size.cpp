#include "lumora/photo_size.h"

#include <algorithm>

#include "base/files.h"
#include "base/paths.h"
#include "base/template_scale.h"
#include "imaging/image_codec.h"
#include "lumora/photo_convert.h"

namespace lumora {
namespace {

// Takes the picture's size from its header and refuses the rows.
class SizeSink : public ImageRowSink {
 public:
  int ReducedScale(int width, int height) override {
    width_ = width;
    height_ = height;
    return 1;
  }
  bool Begin(int width, int height, int) override {
    if (width_ == 0) {
      width_ = width;
      height_ = height;
    }
    return false;
  }
  void Row(int, const uint8_t*) override {}
  int width_ = 0, height_ = 0;
};

}  // namespace

int PhotoSideForFrame(int width, int height) {
  return std::clamp(std::max(width, height), kMaxPhotoSide, kMaxFramePhotoSide);
}

int PhotoSideForMonitor(const std::string& templateFolder, const Monitor& monitor) {
  const int cx = monitor.rect.width(), cy = monitor.rect.height();
  const TemplateFiles files = FilesForMonitor(cx, monitor.dpi);
  SizeSink size;
  std::string picture;
  if (files::ReadAll(JoinPath(templateFolder, files.background), picture))
    DecodeImageRows(picture.data(), picture.size(), size);
  const double s = TemplateScale(monitor.dpi, cx, cy, size.width_, size.height_);
  const Rect frame = PlaceTemplate(ReadPlacementFile(JoinPath(templateFolder, files.placement)), cx, cy, s);
  return PhotoSideForFrame(frame.width(), frame.height());
}

}  // namespace lumora
