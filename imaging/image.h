#pragma once
// A decoded picture in memory: 8-bit grey or 24-bit RGB, rows top-down without padding.
// Coordinates are top-down everywhere (x to the right, y downwards from the top-left pixel).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumora {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
  friend bool operator!=(Rgb a, Rgb b) { return !(a == b); }
};

// The most pixels one picture may have: a decode refuses anything larger before it allocates, so
// a hostile header cannot make us reserve gigabytes. 100 megapixels holds every camera photo of
// today and stays within what a 32-bit process can hold.
inline constexpr uint64_t kMaxImagePixels = 100'000'000;

class Image {
 public:
  Image() = default;
  // A black picture; empty when the size is not positive, over the cap or cannot be allocated.
  static Image Create(int width, int height, int channels = 3);

  // Makes this a black width × height picture, reusing the storage it already has.
  // False (and empty) for a size that is not positive, over kMaxImagePixels or not allocatable.
  bool Reset(int width, int height, int channels = 3);
  void Clear();

  bool Empty() const { return width_ == 0; }
  int width() const { return width_; }
  int height() const { return height_; }
  int channels() const { return channels_; }  // 1 (grey) or 3 (R, G, B)
  bool IsGrey() const { return channels_ == 1; }
  size_t Stride() const { return static_cast<size_t>(width_) * channels_; }
  uint8_t* Row(int y) { return pixels_.data() + Stride() * y; }
  const uint8_t* Row(int y) const { return pixels_.data() + Stride() * y; }

  // Outside the picture: black, and writes are ignored. A colour written into a grey picture
  // becomes its luminance.
  Rgb GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Rgb c);
  void Fill(Rgb c);

  // Widens a grey picture to 24 bits (a 24-bit picture stays as it is).
  void ToRgb();
  // The part [left, right) × [top, bottom), clipped to the picture; empty when nothing is left.
  Image Crop(int left, int top, int right, int bottom) const;
  // Copies src with its top-left corner at (x, y); what falls outside is dropped.
  void Paste(const Image& src, int x, int y);

  // Each target pixel takes the source pixel under its centre.
  Image ResampleNearest(int width, int height) const;
  // Each target pixel is the average of the source area it covers, every source pixel weighted
  // by its overlap with that area (see AreaResampler).
  Image ResampleArea(int width, int height) const;

 private:
  int width_ = 0, height_ = 0, channels_ = 3;
  std::vector<uint8_t> pixels_;
};

}  // namespace lumora
