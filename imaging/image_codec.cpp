#include "imaging/image_codec.h"

#include <cstring>
#include <new>

#include "base/files.h"
#include "base/memory.h"
#include "imaging/image_decoders.h"

namespace lumora {

ImageFormat DetectImageFormat(const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  if (size >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) return ImageFormat::Jpeg;
  if (size >= 8 && std::memcmp(p, "\x89PNG\r\n\x1a\n", 8) == 0) return ImageFormat::Png;
  if (size >= 6 && (std::memcmp(p, "GIF87a", 6) == 0 || std::memcmp(p, "GIF89a", 6) == 0)) return ImageFormat::Gif;
  if (size >= 2 && p[0] == 'B' && p[1] == 'M') return ImageFormat::Bmp;
  return ImageFormat::Unknown;
}

namespace {

// The most bytes per pixel a decoder holds at once. libjpeg streams rows of a baseline picture,
// but keeps every coefficient of a progressive one (two bytes per sample, three full-size
// components at most); stb holds the whole picture, and for a 16-bit PNG with alpha its raw rows
// (eight bytes a pixel) beside the converted ones.
constexpr uint64_t kJpegBytesPerPixel = 6;
constexpr uint64_t kStbBytesPerPixel = 12;

// Half of what the process can hold goes to one decode; the rest stays for the program.
uint64_t PixelsThatFit(uint64_t bytesPerPixel) { return ProcessMemoryLimit() / 2 / bytesPerPixel; }

}  // namespace

uint64_t DecoderPixelCap(ImageFormat format) {
  switch (format) {
    case ImageFormat::Jpeg: return PixelsThatFit(kJpegBytesPerPixel);
    case ImageFormat::Png:
    case ImageFormat::Bmp:
    case ImageFormat::Gif: return PixelsThatFit(kStbBytesPerPixel);
    case ImageFormat::Unknown: break;
  }
  return 0;
}

int ShrinkOnLoadScale(int width, int height, int minWidth, int minHeight) {
  for (int scale = 8; scale > 1; scale /= 2)
    if (ReducedSide(width, scale) >= minWidth && ReducedSide(height, scale) >= minHeight) return scale;
  return 1;
}

bool DecodeImageRows(const void* data, size_t size, ImageRowSink& sink, uint64_t maxPixels) {
  const auto* p = static_cast<const uint8_t*>(data);
  const ImageFormat format = DetectImageFormat(data, size);
  const uint64_t fits = DecoderPixelCap(format);
  if (maxPixels == kDecoderPixelCap || maxPixels > fits) maxPixels = fits;
  switch (format) {
    case ImageFormat::Jpeg: return detail::DecodeJpegRows(p, size, sink, maxPixels);
    case ImageFormat::Png:
    case ImageFormat::Bmp:
    case ImageFormat::Gif: return detail::DecodeStbRows(p, size, sink, maxPixels);
    case ImageFormat::Unknown: break;
  }
  return false;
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
