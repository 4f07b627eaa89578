#pragma once
// Reading and writing pictures. The format is recognised from the content, never from the name:
// JPEG through libjpeg-turbo, PNG (8 and 16 bits per sample), BMP and GIF (first frame) through
// stb_image, WebP (still pictures) through libwebp, HEIC, HEIF and AVIF through the system's
// codec on Windows where the codec extensions are installed (refused elsewhere). Grey-scale JPEG and PNG pictures stay 8-bit grey; everything else becomes 24-bit RGB
// (an alpha channel is dropped). Damaged, truncated or hostile input is a failure, never a crash,
// and nothing larger than the pixel cap is allocated.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "imaging/image.h"

namespace lumora {

// Heif: the ISO container of HEIC and AVIF photos.
enum class ImageFormat { Unknown, Jpeg, Png, Bmp, Gif, Webp, Heif };
ImageFormat DetectImageFormat(const void* data, size_t size);

// Receives a picture row by row, top to bottom, as it is decoded.
class ImageRowSink {
 public:
  virtual ~ImageRowSink() = default;
  // Asked once, before Begin, by a decoder that can decode at a reduced size (JPEG's DCT scaling):
  // the divisor, 1, 2, 4 or 8, the sink takes for a width × height picture. Begin then gets the
  // reduced size (each side divided and rounded up). Other decoders deliver the full size.
  virtual int ReducedScale(int width, int height) { return 1; }
  // Once, before the first row; false refuses the picture and the decode fails.
  virtual bool Begin(int width, int height, int channels) = 0;
  // Row y (width × channels bytes), valid only during the call.
  virtual void Row(int y, const uint8_t* pixels) = 0;
};

// One side of a picture decoded at 1/scale: divided and rounded up, as the JPEG decoder does.
constexpr int ReducedSide(int side, int scale) { return static_cast<int>((int64_t{side} + scale - 1) / scale); }

// The divisor (1, 2, 4 or 8) at which a JPEG of width × height is decoded when it is needed at no
// less than minWidth × minHeight (shrink-on-load): the largest whose result, each side divided and
// rounded up as the decoder does, still covers that size in both directions. A picture already at
// or below the size needed takes 1.
int ShrinkOnLoadScale(int width, int height, int minWidth, int minHeight);

// No cap of the caller's: only what the format's decoder can hold in this process (see
// DecoderPixelCap).
inline constexpr uint64_t kDecoderPixelCap = 0;
// The most pixels the decoder of format may take on in this process: what its buffers for such a
// picture need must fit in half of ProcessMemoryLimit(). JPEG rows are streamed, so its cap is
// far above a whole-picture decoder's (a 12000 × 9000 camera photo passes even a 32-bit process).
uint64_t DecoderPixelCap(ImageFormat format);

// Decodes into sink, upright and in sRGB: a photo's orientation tag (see image_orientation.h) is
// applied, so the sink sees the upright size (also in ReducedScale) and upright rows, and RGB
// data with a colour profile is converted (see image_profile.h). False when the data is no picture we read, is damaged or truncated, exceeds
// maxPixels or the decoder's own cap, or the sink refused it; rows already delivered must then be
// thrown away. The sink decides what it keeps, so a shrinking sink can take pictures whose whole
// frame would not fit.
bool DecodeImageRows(const void* data, size_t size, ImageRowSink& sink, uint64_t maxPixels = kDecoderPixelCap);
// What a picture's file says about showing its pixels: the orientation tag and the colour profile.
struct PictureLook {
  int orientation = 1;  // see image_orientation.h
  std::string icc;      // empty: sRGB as it is
};
PictureLook ReadPictureLook(const void* data, size_t size);
// DecodeImageRows without the look: the sink gets the rows as stored (stored size, stored
// colours). For a caller that reduces a picture and applies the look to the small result with
// ApplyPictureLook, which costs in proportion to the pixels it is done on (the generation).
bool DecodeStoredImageRows(const void* data, size_t size, ImageRowSink& sink, uint64_t maxPixels = kDecoderPixelCap);
// Converts img's colours to sRGB and turns it upright, as the look says.
void ApplyPictureLook(const PictureLook& look, Image& img);

// Decodes into out, reusing its storage; out is empty after a failure.
bool DecodeImage(const void* data, size_t size, Image& out, uint64_t maxPixels = kMaxImagePixels);
std::optional<Image> DecodeImage(const void* data, size_t size, uint64_t maxPixels = kMaxImagePixels);
std::optional<Image> LoadImageFile(const std::string& path, uint64_t maxPixels = kMaxImagePixels);
// A picture read as one 8-bit channel of coverage (a soft mask): its alpha channel when it has
// one, else its grey level (a colour picture's luminance). out is empty after a failure.
bool DecodeCoverage(const void* data, size_t size, Image& out, uint64_t maxPixels = kMaxImagePixels);

// JPEG with 4:2:0 chroma subsampling (grey pictures as one-component JPEG); out is replaced.
bool EncodeJpeg(const Image& img, int quality, std::string& out);
// Uncompressed 24-bit BMP, bottom-up rows padded to four bytes; grey pictures are widened.
bool EncodeBmp(const Image& img, std::string& out);
bool SaveJpeg(const Image& img, const std::string& path, int quality = 90);
bool SaveBmp(const Image& img, const std::string& path);

}  // namespace lumora
