#include "imaging/image_codec.h"

#include <cstring>
#include <new>
#include <vector>

#include "base/files.h"
#include "base/memory.h"
#include "imaging/image_decoders.h"
#include "imaging/image_orientation.h"
#include "imaging/image_profile.h"

namespace lumora {

namespace {

// An ISO media file whose "ftyp" box names a HEIF or AVIF brand, as its major brand or among
// its compatible ones.
bool IsHeifContainer(const uint8_t* p, size_t size) {
  if (size < 16 || std::memcmp(p + 4, "ftyp", 4) != 0) return false;
  const size_t box = (static_cast<size_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
  if (box < 16 || box > size) return false;
  static const char* const kBrands[] = {"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1", "avif", "avis"};
  for (size_t at = 8; at + 4 <= box; at += at == 8 ? 8 : 4)  // the major brand, the version, the rest
    for (const char* brand : kBrands)
      if (std::memcmp(p + at, brand, 4) == 0) return true;
  return false;
}

}  // namespace

ImageFormat DetectImageFormat(const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  if (size >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) return ImageFormat::Jpeg;
  if (size >= 8 && std::memcmp(p, "\x89PNG\r\n\x1a\n", 8) == 0) return ImageFormat::Png;
  if (size >= 6 && (std::memcmp(p, "GIF87a", 6) == 0 || std::memcmp(p, "GIF89a", 6) == 0)) return ImageFormat::Gif;
  if (size >= 2 && p[0] == 'B' && p[1] == 'M') return ImageFormat::Bmp;
  if (size >= 12 && std::memcmp(p, "RIFF", 4) == 0 && std::memcmp(p + 8, "WEBP", 4) == 0) return ImageFormat::Webp;
  if (IsHeifContainer(p, size)) return ImageFormat::Heif;
  return ImageFormat::Unknown;
}

namespace {

// The most bytes per pixel a decoder holds at once. libjpeg streams rows of a baseline picture,
// but keeps every coefficient of a progressive one (two bytes per sample, three full-size
// components at most); stb holds the whole picture, and for a 16-bit PNG with alpha its raw rows
// (eight bytes a pixel) beside the converted ones.
constexpr uint64_t kJpegBytesPerPixel = 6;
constexpr uint64_t kStbBytesPerPixel = 12;
// libwebp decodes into our buffer (four bytes a pixel with alpha) and keeps a few rows of its own.
constexpr uint64_t kWebpBytesPerPixel = 5;

// Half of what the process can hold goes to one decode; the rest stays for the program.
uint64_t PixelsThatFit(uint64_t bytesPerPixel) { return ProcessMemoryLimit() / 2 / bytesPerPixel; }

}  // namespace

uint64_t DecoderPixelCap(ImageFormat format) {
  switch (format) {
    case ImageFormat::Jpeg: return PixelsThatFit(kJpegBytesPerPixel);
    case ImageFormat::Png:
    case ImageFormat::Bmp:
    case ImageFormat::Gif: return PixelsThatFit(kStbBytesPerPixel);
    case ImageFormat::Webp: return PixelsThatFit(kWebpBytesPerPixel);
    case ImageFormat::Heif: return PixelsThatFit(kStbBytesPerPixel);
    case ImageFormat::Unknown: break;
  }
  return 0;
}

int ShrinkOnLoadScale(int width, int height, int minWidth, int minHeight) {
  for (int scale = 8; scale > 1; scale /= 2)
    if (ReducedSide(width, scale) >= minWidth && ReducedSide(height, scale) >= minHeight) return scale;
  return 1;
}

namespace {

// Turns a picture upright between its decoder and the caller's sink: the sink is asked and
// begun with the upright size, the stored rows are kept (at the reduced size when the decoder
// reduces), and the upright rows follow once the decode has succeeded.
class OrientingSink : public ImageRowSink {
 public:
  OrientingSink(int orientation, ImageRowSink& inner) : orientation_(orientation), inner_(inner) {}
  int ReducedScale(int width, int height) override {
    return OrientationSwapsSides(orientation_) ? inner_.ReducedScale(height, width) : inner_.ReducedScale(width, height);
  }
  bool Begin(int width, int height, int channels) override {
    width_ = width;
    height_ = height;
    channels_ = channels;
    stored_.assign(static_cast<size_t>(width) * height * channels, 0);
    return OrientationSwapsSides(orientation_) ? inner_.Begin(height, width, channels)
                                               : inner_.Begin(width, height, channels);
  }
  void Row(int y, const uint8_t* pixels) override {
    if (y >= 0 && y < height_) std::memcpy(&stored_[RowStart(y)], pixels, static_cast<size_t>(width_) * channels_);
  }
  void Flush() {
    const bool swap = OrientationSwapsSides(orientation_);
    const int outW = swap ? height_ : width_, outH = swap ? width_ : height_;
    std::vector<uint8_t> row(static_cast<size_t>(outW) * channels_);
    for (int y = 0; y < outH; ++y) {
      uint8_t* dst = row.data();
      for (int x = 0; x < outW; ++x, dst += channels_) {
        int sx = 0, sy = 0;
        StoredPosition(orientation_, width_, height_, x, y, &sx, &sy);
        std::memcpy(dst, &stored_[RowStart(sy) + static_cast<size_t>(sx) * channels_], channels_);
      }
      inner_.Row(y, row.data());
    }
  }

 private:
  size_t RowStart(int y) const { return static_cast<size_t>(y) * width_ * channels_; }

  int orientation_;
  ImageRowSink& inner_;
  int width_ = 0, height_ = 0, channels_ = 3;
  std::vector<uint8_t> stored_;
};

// Converts RGB rows from the picture's colour profile to sRGB on their way to the sink.
class ProfileSink : public ImageRowSink {
 public:
  ProfileSink(const ProfileToSrgb& profile, ImageRowSink& inner) : profile_(profile), inner_(inner) {}
  int ReducedScale(int width, int height) override { return inner_.ReducedScale(width, height); }
  bool Begin(int width, int height, int channels) override {
    width_ = width;
    convert_ = channels == 3;
    if (convert_) row_.resize(static_cast<size_t>(width) * 3);
    return inner_.Begin(width, height, channels);
  }
  void Row(int y, const uint8_t* pixels) override {
    if (!convert_) return inner_.Row(y, pixels);
    std::memcpy(row_.data(), pixels, row_.size());
    profile_.Convert(row_.data(), width_);
    inner_.Row(y, row_.data());
  }

 private:
  const ProfileToSrgb& profile_;
  ImageRowSink& inner_;
  int width_ = 0;
  bool convert_ = false;
  std::vector<uint8_t> row_;
};

bool DecodeStoredRows(const uint8_t* p, size_t size, ImageFormat format, ImageRowSink& sink, uint64_t maxPixels) {
  switch (format) {
    case ImageFormat::Jpeg: return detail::DecodeJpegRows(p, size, sink, maxPixels);
    case ImageFormat::Png:
    case ImageFormat::Bmp:
    case ImageFormat::Gif: return detail::DecodeStbRows(p, size, sink, maxPixels);
    case ImageFormat::Webp: return detail::DecodeWebpRows(p, size, sink, maxPixels);
    case ImageFormat::Heif: return detail::DecodeSystemRows(p, size, sink, maxPixels);
    case ImageFormat::Unknown: break;
  }
  return false;
}

}  // namespace

namespace {

uint64_t CapFor(ImageFormat format, int orientation, uint64_t maxPixels) {
  uint64_t fits = DecoderPixelCap(format);
  // A photo turned upright while it is decoded is kept whole once more (three bytes a pixel).
  if (orientation != 1 && format == ImageFormat::Jpeg) fits = PixelsThatFit(kJpegBytesPerPixel + 3);
  return maxPixels == kDecoderPixelCap || maxPixels > fits ? fits : maxPixels;
}

}  // namespace

PictureLook ReadPictureLook(const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  PictureLook look;
  if (DetectImageFormat(data, size) == ImageFormat::Heif) {
    look.orientation = detail::SystemPictureOrientation(p, size);  // the system decoder converts colours
  } else {
    look.orientation = PictureOrientation(p, size);
    look.icc = PictureProfile(p, size);
  }
  return look;
}

bool DecodeStoredImageRows(const void* data, size_t size, ImageRowSink& sink, uint64_t maxPixels) {
  const ImageFormat format = DetectImageFormat(data, size);
  return DecodeStoredRows(static_cast<const uint8_t*>(data), size, format, sink, CapFor(format, 1, maxPixels));
}

bool DecodeImageRows(const void* data, size_t size, ImageRowSink& sink, uint64_t maxPixels) {
  const auto* p = static_cast<const uint8_t*>(data);
  const ImageFormat format = DetectImageFormat(data, size);
  const PictureLook look = ReadPictureLook(data, size);
  maxPixels = CapFor(format, look.orientation, maxPixels);
  // The decoder's rows go through the profile conversion, then are turned upright.
  OrientingSink upright(look.orientation, sink);
  ImageRowSink& afterProfile = look.orientation == 1 ? sink : upright;
  ProfileToSrgb profile;
  ProfileSink converted(profile, afterProfile);
  ImageRowSink& first = !look.icc.empty() && profile.Open(look.icc) ? static_cast<ImageRowSink&>(converted) : afterProfile;
  if (!DecodeStoredRows(p, size, format, first, maxPixels)) return false;
  if (look.orientation != 1) upright.Flush();
  return true;
}

void ApplyPictureLook(const PictureLook& look, Image& img) {
  if (img.Empty()) return;
  ProfileToSrgb profile;
  if (!look.icc.empty() && img.channels() == 3 && profile.Open(look.icc))
    for (int y = 0; y < img.height(); ++y) profile.Convert(img.Row(y), img.width());
  if (look.orientation < 2 || look.orientation > 8) return;
  const bool swap = OrientationSwapsSides(look.orientation);
  const int w = img.width(), h = img.height(), c = img.channels();
  Image upright;
  if (!upright.Reset(swap ? h : w, swap ? w : h, c)) return;
  for (int y = 0; y < upright.height(); ++y) {
    uint8_t* dst = upright.Row(y);
    for (int x = 0; x < upright.width(); ++x, dst += c) {
      int sx = 0, sy = 0;
      StoredPosition(look.orientation, w, h, x, y, &sx, &sy);
      std::memcpy(dst, img.Row(sy) + static_cast<size_t>(sx) * c, static_cast<size_t>(c));
    }
  }
  img = std::move(upright);
}

namespace {

class ImageSink : public ImageRowSink {
 public:
  explicit ImageSink(Image& out) : out_(out) {}
  bool Begin(int width, int height, int channels) override { return out_.Reset(width, height, channels); }
  void Row(int y, const uint8_t* pixels) override { std::memcpy(out_.Row(y), pixels, out_.Stride()); }

 private:
  Image& out_;
};

void Put16(std::string& s, size_t at, uint32_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& s, size_t at, uint32_t v) {
  Put16(s, at, v & 0xFFFF);
  Put16(s, at + 2, v >> 16);
}

bool WriteFile(const std::string& path, const std::string& data) { return files::WriteAll(path, data); }

}  // namespace

bool DecodeImage(const void* data, size_t size, Image& out, uint64_t maxPixels) {
  ImageSink sink(out);
  if (DecodeImageRows(data, size, sink, maxPixels)) return true;
  out.Clear();
  return false;
}

std::optional<Image> DecodeImage(const void* data, size_t size, uint64_t maxPixels) {
  Image img;
  if (!DecodeImage(data, size, img, maxPixels)) return std::nullopt;
  return img;
}

std::optional<Image> LoadImageFile(const std::string& path, uint64_t maxPixels) {
  std::string data;
  if (!files::ReadAll(path, data)) return std::nullopt;
  return DecodeImage(data.data(), data.size(), maxPixels);
}

bool DecodeCoverage(const void* data, size_t size, Image& out, uint64_t maxPixels) {
  const ImageFormat format = DetectImageFormat(data, size);
  if (maxPixels > DecoderPixelCap(format)) maxPixels = DecoderPixelCap(format);
  if (format == ImageFormat::Png || format == ImageFormat::Bmp || format == ImageFormat::Gif)
    return detail::DecodeStbCoverage(static_cast<const uint8_t*>(data), size, out, maxPixels);
  // Formats without alpha: the grey level.
  Image picture;
  if (!DecodeImage(data, size, picture, maxPixels)) {
    out.Clear();
    return false;
  }
  if (picture.IsGrey()) {
    out = std::move(picture);
    return true;
  }
  if (!out.Reset(picture.width(), picture.height(), 1)) return false;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) out.SetPixel(x, y, picture.GetPixel(x, y));
  return true;
}

bool EncodeJpeg(const Image& img, int quality, std::string& out) { return detail::EncodeJpegImage(img, quality, out); }

bool EncodeBmp(const Image& img, std::string& out) {
  out.clear();
  if (img.Empty()) return false;
  const uint64_t stride = (static_cast<uint64_t>(img.width()) * 3 + 3) & ~uint64_t{3};
  const uint64_t imageBytes = stride * static_cast<uint64_t>(img.height());
  if (imageBytes > 0xFFFFFFFFu - 54) return false;  // the header holds 32-bit sizes
  try {
    out.assign(54 + static_cast<size_t>(imageBytes), '\0');
  } catch (const std::bad_alloc&) {
    return false;
  }
  out[0] = 'B';
  out[1] = 'M';
  Put32(out, 2, static_cast<uint32_t>(54 + imageBytes));  // file size
  Put32(out, 10, 54);                                      // offset of the pixels
  Put32(out, 14, 40);                                      // BITMAPINFOHEADER
  Put32(out, 18, static_cast<uint32_t>(img.width()));
  Put32(out, 22, static_cast<uint32_t>(img.height()));     // positive: rows bottom-up
  Put16(out, 26, 1);                                       // planes
  Put16(out, 28, 24);                                      // bits per pixel
  Put32(out, 34, static_cast<uint32_t>(imageBytes));
  Put32(out, 38, 2835);                                    // 72 dpi
  Put32(out, 42, 2835);
  for (int y = 0; y < img.height(); ++y) {
    char* dst = &out[54 + static_cast<size_t>(stride) * (img.height() - 1 - y)];
    const uint8_t* src = img.Row(y);
    for (int x = 0; x < img.width(); ++x, dst += 3) {
      if (img.IsGrey()) {
        dst[0] = dst[1] = dst[2] = static_cast<char>(src[x]);
      } else {
        dst[0] = static_cast<char>(src[x * 3 + 2]);  // BMP stores B, G, R
        dst[1] = static_cast<char>(src[x * 3 + 1]);
        dst[2] = static_cast<char>(src[x * 3]);
      }
    }
  }
  return true;
}

bool SaveJpeg(const Image& img, const std::string& path, int quality) {
  std::string data;
  return EncodeJpeg(img, quality, data) && WriteFile(path, data);
}

bool SaveBmp(const Image& img, const std::string& path) {
  std::string data;
  return EncodeBmp(img, data) && WriteFile(path, data);
}

}  // namespace lumora
