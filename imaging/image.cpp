#include "imaging/image.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "imaging/area_resampler.h"

namespace lumora {

Image Image::Create(int width, int height, int channels) {
  Image img;
  img.Reset(width, height, channels);
  return img;
}

bool Image::Reset(int width, int height, int channels) {
  if (width <= 0 || height <= 0 || (channels != 1 && channels != 3) ||
      static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxImagePixels) {
    Clear();
    return false;
  }
  try {
    pixels_.assign(static_cast<size_t>(width) * height * channels, 0);
  } catch (const std::bad_alloc&) {
    Clear();
    return false;
  }
  width_ = width;
  height_ = height;
  channels_ = channels;
  return true;
}

void Image::Clear() {
  width_ = height_ = 0;
  channels_ = 3;
  pixels_.clear();
}

static uint8_t Luminance(Rgb c) { return static_cast<uint8_t>((c.r * 299 + c.g * 587 + c.b * 114 + 500) / 1000); }

Rgb Image::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  const uint8_t* p = Row(y) + static_cast<size_t>(x) * channels_;
  return channels_ == 1 ? Rgb{p[0], p[0], p[0]} : Rgb{p[0], p[1], p[2]};
}

void Image::SetPixel(int x, int y, Rgb c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = Row(y) + static_cast<size_t>(x) * channels_;
  if (channels_ == 1) {
    p[0] = Luminance(c);
  } else {
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
  }
}

void Image::Fill(Rgb c) {
  if (Empty()) return;
  if (channels_ == 1) {
    std::memset(pixels_.data(), Luminance(c), pixels_.size());
    return;
  }
  for (size_t i = 0; i < pixels_.size(); i += 3) {
    pixels_[i] = c.r;
    pixels_[i + 1] = c.g;
    pixels_[i + 2] = c.b;
  }
}

void Image::ToRgb() {
  if (Empty() || channels_ == 3) return;
  Image wide;
  if (!wide.Reset(width_, height_, 3)) return;
  const size_t n = static_cast<size_t>(width_) * height_;
  for (size_t i = 0; i < n; ++i) std::memset(&wide.pixels_[i * 3], pixels_[i], 3);
  *this = std::move(wide);
}

Image Image::Crop(int left, int top, int right, int bottom) const {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, width_);
  bottom = std::min(bottom, height_);
  Image out;
  if (right <= left || bottom <= top || !out.Reset(right - left, bottom - top, channels_)) return out;
  for (int y = top; y < bottom; ++y)
    std::memcpy(out.Row(y - top), Row(y) + static_cast<size_t>(left) * channels_, out.Stride());
  return out;
}

void Image::Paste(const Image& src, int x, int y) {
  if (Empty() || src.Empty()) return;
  // Clipped in 64 bits: an offset near the int limits must not overflow into the picture.
  const int64_t sx0 = std::max<int64_t>(0, -int64_t{x}), sy0 = std::max<int64_t>(0, -int64_t{y});
  const int64_t sx1 = std::min<int64_t>(src.width_, int64_t{width_} - x);
  const int64_t sy1 = std::min<int64_t>(src.height_, int64_t{height_} - y);
  if (sx1 <= sx0 || sy1 <= sy0) return;
  const size_t n = static_cast<size_t>(sx1 - sx0);
  for (int64_t sy = sy0; sy < sy1; ++sy) {
    uint8_t* out = Row(static_cast<int>(y + sy)) + static_cast<size_t>(x + sx0) * channels_;
    const uint8_t* in = src.Row(static_cast<int>(sy)) + static_cast<size_t>(sx0) * src.channels_;
    if (src.channels_ == channels_) {
      std::memcpy(out, in, n * channels_);
    } else if (channels_ == 3) {  // grey into colour: widened
      for (size_t i = 0; i < n; ++i, out += 3) std::memset(out, in[i], 3);
    } else {  // colour into grey: through the luminance
      for (size_t i = 0; i < n; ++i, in += 3) out[i] = Luminance({in[0], in[1], in[2]});
    }
  }
}

Image Image::ResampleNearest(int width, int height) const {
  Image out;
  if (Empty() || !out.Reset(width, height, channels_)) return out;
  std::vector<size_t> column(width);
  for (int j = 0; j < width; ++j)
    column[j] = static_cast<size_t>((2 * static_cast<int64_t>(j) + 1) * width_ / (2 * static_cast<int64_t>(width))) * channels_;
  for (int i = 0; i < height; ++i) {
    int sy = static_cast<int>((2 * static_cast<int64_t>(i) + 1) * height_ / (2 * static_cast<int64_t>(height)));
    const uint8_t* src = Row(sy);
    uint8_t* dst = out.Row(i);
    for (int j = 0; j < width; ++j, dst += channels_) std::memcpy(dst, src + column[j], channels_);
  }
  return out;
}

Image Image::ResampleArea(int width, int height) const {
  Image out;
  if (Empty() || !out.Reset(width, height, channels_)) return out;
  AreaResampler resampler;
  if (!resampler.Start(width_, height_, &out)) return Image();
  for (int y = 0; y < height_; ++y) resampler.PushRow(Row(y));
  return out;
}

}  // namespace lumora
