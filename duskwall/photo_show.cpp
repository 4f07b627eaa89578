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
  // One run over the whole picture (rows have no padding).
  BlendBytes(a.Row(0), b.Row(0), a.Stride() * static_cast<size_t>(a.height()), alpha, out.Row(0));
}

void BlendBytes(const uint8_t* __restrict a, const uint8_t* __restrict b, size_t n, int alpha, uint8_t* __restrict out) {
  alpha = std::clamp(alpha, 0, 255);
  const uint16_t w = static_cast<uint16_t>(alpha), inv = static_cast<uint16_t>(255 - alpha);
  // (v + 127) / 255 without the division, exact for every v up to 255 × 255, all in 16 bits. In
  // blocks of a fixed length, which every optimising build turns into vector code, then the rest.
  auto mix = [w, inv](uint8_t x, uint8_t y) {
    const uint16_t v = static_cast<uint16_t>(x * inv + y * w + 127);
    return static_cast<uint8_t>(static_cast<uint16_t>(v + 1 + (v >> 8)) >> 8);
  };
  constexpr size_t kBlock = 32;
  size_t i = 0;
  for (; i + kBlock <= n; i += kBlock)
    for (size_t k = 0; k < kBlock; ++k) out[i + k] = mix(a[i + k], b[i + k]);
  for (; i < n; ++i) out[i] = mix(a[i], b[i]);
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
// in the DCT domain, which the resampler averages over the parts of the photo they stand for. A
// filled photo's rows and columns outside its crop are dropped as they arrive.
class FitSink : public ImageRowSink {
 public:
  FitSink(int boxW, int boxH, PhotoFit fit, FittedPhoto& out) : boxW_(boxW), boxH_(boxH), mode_(fit), out_(out) {}
  int ReducedScale(int width, int height) override {
    Place(width, height);
    if (place_.crop.width() <= 0 || place_.crop.height() <= 0) return 1;
    // The whole photo at the size at which its crop covers the place.
    const int64_t needW = (int64_t{place_.at.width()} * width + place_.crop.width() - 1) / place_.crop.width();
    const int64_t needH = (int64_t{place_.at.height()} * height + place_.crop.height() - 1) / place_.crop.height();
    scale_ = ShrinkOnLoadScale(width, height, static_cast<int>(std::min<int64_t>(needW, width)),
                               static_cast<int>(std::min<int64_t>(needH, height)));
    return scale_;
  }
  bool Begin(int width, int height, int channels) override {
    if (fullW_ == 0) Place(width, height);  // a decoder that cannot reduce: full size
    if (width != ReducedSide(fullW_, scale_) || height != ReducedSide(fullH_, scale_)) return false;
    if (out_.fit.width() <= 0 || out_.fit.height() <= 0) return false;
    channels_ = channels;
    if (!out_.picture.Reset(out_.fit.width(), out_.fit.height(), channels)) return false;
    // The crop widened to whole cells of the reduced rows, so each arriving pixel stands for the
    // same part of the photo as in the whole picture (exact at full size; at most a cell's width
    // more of the photo at a reduced one).
    const Rect& c = place_.crop;
    const int s = scale_;
    const int left = c.left / s * s, top = c.top / s * s;
    const int right = std::min(fullW_, ReducedSide(c.right, s) * s), bottom = std::min(fullH_, ReducedSide(c.bottom, s) * s);
    rows_ = {left / s, top / s, left / s + ReducedSide(right - left, s), top / s + ReducedSide(bottom - top, s)};
    if (rows_.right > width || rows_.bottom > height) return false;
    return resampler_.StartReduced(right - left, bottom - top, s, &out_.picture);
  }
  void Row(int y, const uint8_t* pixels) override {
    if (y >= rows_.top && y < rows_.bottom) resampler_.PushRow(pixels + static_cast<size_t>(rows_.left) * channels_);
  }
  bool Done() const { return resampler_.Done(); }

 private:
  void Place(int width, int height) {
    fullW_ = width;
    fullH_ = height;
    place_ = PlacePhoto(width, height, boxW_, boxH_, mode_);
    out_.fit = place_.at;
  }

  int boxW_, boxH_;
  PhotoFit mode_;
  FittedPhoto& out_;
  PhotoPlace place_;
  Rect rows_;
  AreaResampler resampler_;
  int fullW_ = 0, fullH_ = 0, scale_ = 1, channels_ = 3;
};

}  // namespace

Image ComposeSlide(const Image& background, const FittedPhoto& photo, int width, int height, const Image& alpha) {
  Image slide = SlideBackground(background, width, height);
  if (slide.Empty() || photo.picture.Empty()) return slide;
  if (photo.picture.IsGrey()) {
    Image fitted = photo.picture;
    fitted.ToRgb();
    BlendThroughMask(slide, fitted, photo.fit.left, photo.fit.top, alpha);
  } else {
    BlendThroughMask(slide, photo.picture, photo.fit.left, photo.fit.top, alpha);
  }
  return slide;
}

Image ComposeSlide(const Image& background, const Image& photo, int width, int height, PhotoFit fit,
                   const Image& alpha) {
  FittedPhoto fitted;
  if (!photo.Empty()) {
    const PhotoPlace place = PlacePhoto(photo.width(), photo.height(), width, height, fit);
    fitted.fit = place.at;
    if (place.at.width() > 0 && place.at.height() > 0)
      fitted.picture = photo.Crop(place.crop.left, place.crop.top, place.crop.right, place.crop.bottom)
                           .ResampleArea(place.at.width(), place.at.height());
  }
  return ComposeSlide(background, fitted, width, height, alpha);
}

// The one way a photo file becomes a picture for the window.
bool LoadFittedPhoto(const std::string& path, int width, int height, PhotoFit fit, uint64_t maxPixels,
                     FittedPhoto& out) {
  out = FittedPhoto();
  std::string data;
  if (!files::ReadAll(path, data)) return false;
  try {
    FitSink sink(width, height, fit, out);
    if (DecodeImageRows(data.data(), data.size(), sink, maxPixels) && sink.Done()) return true;
  } catch (const std::exception&) {  // a buffer that cannot be had: the photo is skipped
  }
  out = FittedPhoto();
  return false;
}

}  // namespace lumora::host
