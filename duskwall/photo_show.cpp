#include "duskwall/photo_show.h"

#include <algorithm>

#include "base/files.h"
#include "base/safe_path.h"
#include "base/xml_text.h"
#include "imaging/area_resampler.h"
#include "imaging/image_codec.h"

namespace lumora::host {

std::vector<std::string> ParsePhotoList(const std::string& xml) {
  std::vector<std::string> names;
  TiXmlDocument doc;
  ParseXmlText(doc, xml, TIXML_ENCODING_UNKNOWN);
  const TiXmlElement* root = doc.RootElement();
  if (!root) return names;
  for (const TiXmlElement* pic = root->FirstChildElement("pic"); pic; pic = pic->NextSiblingElement("pic")) {
    const char* url = pic->Attribute("file_url");
    if (url && IsSafeRelativePath(url, false)) names.emplace_back(url);
  }
  return names;
}

Rect FitPhoto(int w, int h, int boxW, int boxH) {
  if (w <= 0 || h <= 0 || boxW <= 0 || boxH <= 0) return {};
  // Scale = min(boxW / w, boxH / h, 2), worked in integers: width first, then the height that
  // keeps the proportion.
  int64_t fw, fh;
  if (static_cast<int64_t>(boxW) * h <= static_cast<int64_t>(boxH) * w) {
    fw = boxW;
    fh = static_cast<int64_t>(h) * boxW / w;
  } else {
    fh = boxH;
    fw = static_cast<int64_t>(w) * boxH / h;
  }
  if (fw > 2LL * w || fh > 2LL * h) {
    fw = 2LL * w;
    fh = 2LL * h;
  }
  fw = std::max<int64_t>(fw, 1);
  fh = std::max<int64_t>(fh, 1);
  int left = static_cast<int>((boxW - fw) / 2), top = static_cast<int>((boxH - fh) / 2);
  return {left, top, left + static_cast<int>(fw), top + static_cast<int>(fh)};
}

void Blend(const Image& a, const Image& b, int alpha, Image& out) {
  if (&out == &a || &out == &b) {  // the loop below needs a separate target
    Image separate;
    Blend(a, b, alpha, separate);
    out = std::move(separate);
    return;
  }
  alpha = std::clamp(alpha, 0, 255);
  if (a.Empty() || a.width() != b.width() || a.height() != b.height() || a.channels() != b.channels()) {
    out = b;
    return;
  }
  if (out.width() != a.width() || out.height() != a.height() || out.channels() != a.channels())
    out.Reset(a.width(), a.height(), a.channels());
  const unsigned inv = 255u - static_cast<unsigned>(alpha), w = static_cast<unsigned>(alpha);
  // One run over the whole picture (rows have no padding); the pointers do not overlap, which
  // lets the compiler keep everything in registers and vectorise.
  const size_t n = a.Stride() * static_cast<size_t>(a.height());
  const uint8_t* __restrict pa = a.Row(0);
  const uint8_t* __restrict pb = b.Row(0);
  uint8_t* __restrict po = out.Row(0);
  for (size_t i = 0; i < n; ++i) {
    // (v + 127) / 255 without the division: exact for every v up to 255 × 255.
    unsigned x = pa[i] * inv + pb[i] * w + 127;
    po[i] = static_cast<uint8_t>((x + 1 + (x >> 8)) >> 8);
  }
}

namespace {

Image SlideBackground(const Image& background, int width, int height) {
  Image slide;
  if (!background.Empty() && background.width() == width && background.height() == height) {
    slide = background;
    slide.ToRgb();
  } else if (!background.Empty()) {
    slide = background.ResampleArea(width, height);
    slide.ToRgb();
  } else {
    slide = Image::Create(width, height);
  }
  return slide;
}

// Decodes straight into the photo's place in the window: the decoder may hand over rows reduced
// in the DCT domain, which the resampler averages over the parts of the photo they stand for.
class FitSink : public ImageRowSink {
 public:
  FitSink(int boxW, int boxH, FittedPhoto& out) : boxW_(boxW), boxH_(boxH), out_(out) {}
  int ReducedScale(int width, int height) override {
    Place(width, height);
    scale_ = ShrinkOnLoadScale(width, height, out_.fit.width(), out_.fit.height());
    return scale_;
  }
  bool Begin(int width, int height, int channels) override {
    if (fullW_ == 0) Place(width, height);  // a decoder that cannot reduce: full size
    if (width != ReducedSide(fullW_, scale_) || height != ReducedSide(fullH_, scale_)) return false;
    if (out_.fit.width() <= 0 || out_.fit.height() <= 0) return false;
    return out_.picture.Reset(out_.fit.width(), out_.fit.height(), channels) &&
           resampler_.StartReduced(fullW_, fullH_, scale_, &out_.picture);
  }
  void Row(int, const uint8_t* pixels) override { resampler_.PushRow(pixels); }
  bool Done() const { return resampler_.Done(); }

 private:
  void Place(int width, int height) {
    fullW_ = width;
    fullH_ = height;
    out_.fit = FitPhoto(width, height, boxW_, boxH_);
  }

  int boxW_, boxH_;
  FittedPhoto& out_;
  AreaResampler resampler_;
  int fullW_ = 0, fullH_ = 0, scale_ = 1;
};

}  // namespace

Image ComposeSlide(const Image& background, const FittedPhoto& photo, int width, int height) {
  Image slide = SlideBackground(background, width, height);
  if (slide.Empty() || photo.picture.Empty()) return slide;
  Image fitted = photo.picture;
  fitted.ToRgb();
  slide.Paste(fitted, photo.fit.left, photo.fit.top);
  return slide;
}

Image ComposeSlide(const Image& background, const Image& photo, int width, int height) {
  FittedPhoto fitted;
  if (!photo.Empty()) {
    fitted.fit = FitPhoto(photo.width(), photo.height(), width, height);
    if (fitted.fit.width() > 0 && fitted.fit.height() > 0)
      fitted.picture = photo.ResampleArea(fitted.fit.width(), fitted.fit.height());
  }
  return ComposeSlide(background, fitted, width, height);
}

bool LoadFittedPhoto(const std::string& path, int width, int height, uint64_t maxPixels, FittedPhoto& out) {
  out = FittedPhoto();
  std::string data;
  if (!files::ReadAll(path, data)) return false;
  try {
    FitSink sink(width, height, out);
    if (DecodeImageRows(data.data(), data.size(), sink, maxPixels) && sink.Done()) return true;
  } catch (const std::exception&) {  // a buffer that cannot be had: the photo is skipped
  }
  out = FittedPhoto();
  return false;
}

}  // namespace lumora::host
